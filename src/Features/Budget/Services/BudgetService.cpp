/*
 * Keeps the budget configuration in memory and on disk. Each edit follows one path: copy the
 * configuration, change the copy, hand it to setConfig(), then call saveConfig(). Loading goes the
 * other way, from the file through setConfig(), and writes the file only when there is none yet.
 * Before a write, keepUnreadRulesAside() checks whether the file on disk holds something the rules
 * in memory lack.
 */
#include "Features/Budget/Services/BudgetService.h"

#include "Features/Budget/Services/BudgetServiceLog.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/DesktopNotifier.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

const PhaseLog &budgetPhases()
{
    static const PhaseLog log("BudgetService");
    return log;
}

} // namespace

BudgetService::BudgetService(QObject *parent)
    : QObject(parent)
    , m_configPath(HomeDirectory::orvaneFilePath(QStringLiteral("budgets.json")))
{
    // Connected before loadConfig(), though neither depends on the other; evaluation posts through
    // this notifier until setNotifier() replaces it.
    setNotifier(new DesktopNotifier(this));
    loadConfig();
}

void BudgetService::setConfig(const BudgetConfig &config)
{
    // Every refresh reloads the file, so this keeps an unchanged one from emitting configChanged
    // each time.
    if (m_config == config)
        return;
    m_config = config;
    Q_EMIT configChanged();
}

void BudgetService::loadConfig()
{
    QFile file(m_configPath);
    if (!file.exists()) {
        // With no file yet, the configuration in memory is written out; at construction that is
        // the default one.
        saveConfig();
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<BudgetConfig::Read> read = BudgetConfig::read(file.readAll());
    // When the file can't be decoded the configuration in memory stays in force, and the file is
    // left alone until the next save moves it aside.
    if (!read)
        return;
    for (const qsizetype index : read->skippedRules)
        qCWarning(budgetServiceLog()).noquote() << PhaseLog::formatFields(
            QStringLiteral("budget_rule_skipped"),
            {{QStringLiteral("entry"), QStringLiteral("rules[%1]").arg(index)},
             {QStringLiteral("reason"), QStringLiteral("does not decode")}});
    setConfig(read->config);
}

void BudgetService::saveConfig()
{
    // This has to come before the write, which replaces the file. If keeping the old file fails,
    // the write is skipped and the error goes out through saveFailed.
    std::expected<void, QString> written = keepUnreadRulesAside();
    if (written)
        written = AtomicJsonFile::writeBytes(m_configPath, m_config.encode());
    if (!written) {
        budgetPhases().warning(QStringLiteral("save_config"), {{QStringLiteral("error"), written.error()}});
        Q_EMIT saveFailed(written.error());
        return;
    }
    Q_EMIT saved();
}

// A hand-edited file that no longer decodes is moved beside the new one, and
// one with rules that were left out is copied there, so saving the rules in
// memory never destroys what the user wrote.
std::expected<void, QString> BudgetService::keepUnreadRulesAside()
{
    QFile file(m_configPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<BudgetConfig::Read> read = BudgetConfig::read(file.readAll());
    file.close();
    // A file that was read in full can be overwritten. If one of three rules was skipped, memory
    // holds only the other two and a save would lose the third, so a copy is made first.
    if (read && read->skippedRules.isEmpty())
        return {};
    const auto kept = read ? AtomicJsonFile::copyAside(m_configPath) : AtomicJsonFile::moveAside(m_configPath);
    if (!kept)
        return std::unexpected(kept.error());
    budgetPhases().info(QStringLiteral("keep_budget_file_aside"), {{QStringLiteral("path"), *kept}});
    return {};
}

void BudgetService::addRule(const BudgetRule &rule)
{
    // Rules are looked up by id, so adding one whose id is taken changes neither memory nor file.
    const bool exists = std::any_of(m_config.rules.cbegin(), m_config.rules.cend(),
                                    [&rule](const BudgetRule &existing) { return existing.id == rule.id; });
    if (exists)
        return;
    BudgetConfig changed = m_config;
    changed.rules.append(rule);
    setConfig(changed);
    saveConfig();
}

void BudgetService::updateRule(const BudgetRule &rule)
{
    // The edit is made on a copy because setConfig() compares old with new; changing m_config in
    // place would make them equal and configChanged would not be emitted.
    BudgetConfig changed = m_config;
    const auto found = std::find_if(changed.rules.begin(), changed.rules.end(),
                                    [&rule](const BudgetRule &existing) { return existing.id == rule.id; });
    if (found == changed.rules.end())
        return;
    *found = rule;
    setConfig(changed);
    saveConfig();
}

void BudgetService::toggleRule(const QString &id)
{
    BudgetConfig changed = m_config;
    const auto found = std::find_if(changed.rules.begin(), changed.rules.end(),
                                    [&id](const BudgetRule &existing) { return existing.id == id; });
    if (found == changed.rules.end())
        return;
    found->enabled = !found->enabled;
    setConfig(changed);
    saveConfig();
}

void BudgetService::removeRules(const QString &id)
{
    BudgetConfig changed = m_config;
    // Removes every rule with this id, while updateRule() and toggleRule() change the first match
    // only. An unknown id changes nothing in memory, but the file is still written.
    changed.rules.removeIf([&id](const BudgetRule &rule) { return rule.id == id; });
    setConfig(changed);
    saveConfig();
}

void BudgetService::setNotifyOnWarn(bool on)
{
    BudgetConfig changed = m_config;
    changed.notifyOnWarn = on;
    setConfig(changed);
    saveConfig();
}

void BudgetService::setNotifyOnOver(bool on)
{
    BudgetConfig changed = m_config;
    changed.notifyOnOver = on;
    setConfig(changed);
    saveConfig();
}

void BudgetService::setNotifier(DesktopNotifier *notifier)
{
    // Drops the old notifier's connections to this service, so that its later results are no
    // longer logged here. The old notifier itself is not deleted.
    if (m_notifier)
        m_notifier->disconnect(this);
    m_notifier = notifier;
    // Null is allowed: notices are then logged but not posted.
    if (!notifier)
        return;
    connect(notifier, &DesktopNotifier::posted, this,
            [] { budgetServiceConsole().info(QStringLiteral("✅ Notification added successfully")); });
    connect(notifier, &DesktopNotifier::failed, this, [](const QString &error) {
        budgetServiceConsole().warning(QStringLiteral("❌ Failed to add notification: ") + error);
    });
}
