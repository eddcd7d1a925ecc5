/*
 * Runs the core's plugin commands as coroutines and holds the installed list and the catalog that
 * result. An action on plugins raises a running mark with beginAction(), awaits its command, then
 * gives the verdict to reloadThenReport(), which lists again, lowers the mark and notifies.
 * Catalog installs are marked by the name being installed instead. The object may be destroyed
 * while a coroutine is suspended, so a QPointer to it is tested after an await before members are
 * touched again.
 */
#include "Features/Plugins/ViewModels/PluginListViewModel.h"

#include "Features/CatalogKit/ViewModels/NotifyingAssign.h"
#include "Core/Install/InstallerFiles.h"
#include "Features/Plugins/Services/PluginCatalogService.h"
#include "Features/Plugins/Services/PluginListParser.h"
#include "Features/Plugins/Models/PluginLookupIndex.h"
#include "Features/Plugins/Services/PluginUninstallCleanup.h"
#include "Features/Plugins/State/PluginDisplayTexts.h"
#include "Localization/I18n.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"
#include "Platform/ShellQuote.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

constexpr double listTimeout = 30;
constexpr double syncTimeout = 120;
constexpr double catalogInstallTimeout = 180;
constexpr double installTimeout = 120;
constexpr double toggleTimeout = 30;
constexpr double updateTimeout = 120;
constexpr double uninstallTimeout = 30;

QString text(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

QString formatted(const char *key, const QVariantList &arguments)
{
    return I18n::format(QString::fromLatin1(key), std::nullopt, arguments);
}

// Commands print the sentinel through "&& echo", so finding it proves the step before it exited 0.
// This is needed where the colour filter ends the line, since a pipeline's exit status is that of
// its last command, sed. Missing output counts as failure.
bool holds(const ShellResult &result, const QString &sentinel)
{
    return result.output && result.output->contains(sentinel);
}

// The output for a failure text, or "unknown error" when there is none.
QString detailOf(const ShellResult &result)
{
    const QString trimmed = result.output.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? text("common.error.unknown") : trimmed;
}

const PhaseLog &pluginLog()
{
    static const PhaseLog log("Plugins");
    return log;
}

bool exists(const QString &path)
{
    // QFileInfo::exists() follows links and is false for a broken one, so links are tested
    // separately.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString catalogDisplayName(const PluginCatalogItem &item)
{
    return I18n::pluginDisplay(I18n::pluginFields(item), I18n::currentLocaleIdentifier()).displayName;
}

} // namespace

PluginListViewModel::PluginListViewModel(CoreCommandOperations operations, QObject *parent)
    : QObject(parent)
    , m_commands(std::move(operations))
{
}

QCoro::Task<> PluginListViewModel::loadPlugins()
{
    QPointer<PluginListViewModel> self(this);
    // Numbers the listings in start order. If 1 and 2 overlap and 2 ends first, 2 is published and
    // 1 is dropped, as 1 > 2 fails; if 1 ends first, both are published in turn.
    const quint64 listing = ++m_lastStartedListing;
    if (m_runningListings++ == 0)
        Q_EMIT isLoadingPluginsChanged();
    // The filter strips colour codes before the parser reads the output as JSON.
    const ShellResult result = co_await m_commands.run(QStringLiteral("orvane plugins list --json 2>&1") + colourFilter, listTimeout);
    if (!self)
        co_return;
    if (listing > m_lastPublishedListing) {
        m_lastPublishedListing = listing;
        m_plugins = PluginListParser::sortedForDisplay(PluginListParser::parse(result.output));
        Q_EMIT pluginsChanged();
    }
    // Counted down after publishing, so whoever sees loading end finds the new list in place. A
    // dropped listing must count down too, or the flag would stay up.
    if (--m_runningListings == 0)
        Q_EMIT isLoadingPluginsChanged();
}

QCoro::Task<> PluginListViewModel::loadPluginMarket(bool forceSync)
{
    QPointer<PluginListViewModel> self(this);
    // With the catalog already read, an unforced call refreshes just the installed plugins and
    // leaves the catalog's files alone.
    if (m_hasLoadedPluginCatalog && !forceSync) {
        co_await loadPlugins();
        co_return;
    }
    // A call during a running load returns at once without waiting for it, even a forced one.
    if (m_isLoadingPluginCatalog)
        co_return;
    setLoadingPluginCatalog(true);
    setPluginCatalogError(std::nullopt);

    const CatalogWorkingCopy::Checkout checkout = PluginCatalogService::workingCopy().checkout(forceSync);
    // An unforced load skips the sync when the copy was just seeded or its path already exists,
    // and reads what is there.
    if (forceSync || (!checkout.seeded && !exists(checkout.path))) {
        const ShellResult sync = co_await m_commands.run(
            PluginCatalogService::workingCopy().syncLine(checkout.path, syncSentinel) + colourFilter, syncTimeout);
        if (!self)
            co_return;
        // A failed sync leaves the catalog and its loaded flag as they were and sets just the
        // error; the installed plugins are still listed.
        if (!holds(sync, syncSentinel)) {
            const QString output = sync.output.value_or(QString()).trimmed();
            setPluginCatalogError(output.isEmpty() ? text("plugins.error.refreshFailed") : output);
            co_await loadPlugins();
            // Lowered after the listing, so the catalog flag covers both the catalog and the
            // installed plugins.
            if (self)
                setLoadingPluginCatalog(false);
            co_return;
        }
    }

    const PluginCatalogService::CatalogResult items = co_await PluginCatalogService::parseCatalog(checkout.path);
    if (!self)
        co_return;
    // A read that fails after a good sync shows why it failed, not git's output.
    if (items) {
        setPluginCatalog(*items);
        m_hasLoadedPluginCatalog = true;
    } else {
        // Unlike a failed sync, a failed read empties the catalog and clears the loaded flag, so
        // the next unforced call tries the catalog again instead of stopping at the installed
        // list.
        setPluginCatalogError(items.error().localizedDescription());
        setPluginCatalog({});
        m_hasLoadedPluginCatalog = false;
    }
    co_await loadPlugins();
    if (self)
        setLoadingPluginCatalog(false);
}

QCoro::Task<> PluginListViewModel::installCatalogPlugin(PluginCatalogItem item)
{
    QPointer<PluginListViewModel> self(this);
    // The name doubles as the lock for catalog installs: a second call ends silently while it is
    // set. No await may come between this test and setting the name, or two installs could both
    // pass.
    if (m_installingCatalogPluginName)
        co_return;
    const QString displayName = catalogDisplayName(item);
    if (!item.isOrvaneInstallable) {
        m_commands.notifyError(formatted("plugins.toast.notInstallable", {displayName}));
        co_return;
    }
    setInstallingCatalogPluginName(item.name);
    const QString folder = QDir(PluginCatalogService::workingCopy().catalogPath()).filePath(item.relativePath);
    // The parentheses send both the install's output and the sentinel through the filter. Without
    // them the pipe would bind to echo alone and colour codes would reach the failure text.
    const ShellResult result = co_await m_commands.run(QStringLiteral("(orvane plugins install ") + shellQuote(folder)
                                                + QStringLiteral(" 2>&1 && echo ") + installSentinel + QStringLiteral(")")
                                                + colourFilter,
                                            catalogInstallTimeout);
    if (!self)
        co_return;
    // Cleared before the result is judged, so a failure frees the lock too and another catalog
    // install may start while the list reloads.
    setInstallingCatalogPluginName(std::nullopt);
    if (!holds(result, installSentinel)) {
        m_commands.notifyError(formatted("plugins.toast.installFailed", {displayName, detailOf(result)}));
        co_return;
    }
    // Success is told after the list is fresh; a failure above is told at once, without a reload.
    co_await loadPlugins();
    if (self)
        m_commands.notifySuccess(formatted("plugins.toast.installed", {displayName}));
}

QCoro::Task<bool> PluginListViewModel::installPluginAndReturnSuccess(QString spec, bool link)
{
    QPointer<PluginListViewModel> self(this);
    beginAction();
    // The spec alone is quoted, so a path with spaces stays one argument while --link remains an
    // option.
    const ShellResult result =
        co_await m_commands.run(QStringLiteral("orvane plugins install ") + shellQuote(spec)
                         + (link ? QStringLiteral(" --link") : QString()) + QStringLiteral(" 2>&1 && echo ") + installSentinel,
                     installTimeout);
    // The caller gets false when the list is gone, whatever the command did.
    if (!self)
        co_return false;
    const bool installed = holds(result, installSentinel);
    const QString message = installed ? text("plugins.toast.customInstalled")
                                      : formatted("plugins.toast.customInstallFailed", {detailOf(result)});
    // The caller's answer waits for the reload and the message.
    co_await reloadThenReport(installed, message);
    co_return installed;
}

// Commands judged without a sentinel succeed only when they exit 0 in time:
// no output, a time-out or a missing program is a failure.
QCoro::Task<> PluginListViewModel::installWeixinPlugin()
{
    QPointer<PluginListViewModel> self(this);
    beginAction();
    // With -y npx does not stop to ask before fetching the package. Nothing is piped after it, so
    // the exit status is its own.
    const ShellResult result =
        co_await m_commands.run(QStringLiteral("npx -y @tencent-weixin/orvane-weixin-cli@latest install 2>&1"), installTimeout);
    if (!self)
        co_return;
    // npm's whole output helps no one in a message; it goes to the log.
    if (!result.succeeded()) {
        pluginLog().warning(QStringLiteral("weixin_plugin_install"),
                            {LogField{QStringLiteral("exit_status"), QString::number(result.exitStatus)},
                             LogField{QStringLiteral("output"), detailOf(result)}});
    }
    const QString message = text(result.succeeded() ? "plugins.toast.weixinInstalled" : "plugins.toast.weixinInstallFailed");
    co_await reloadThenReport(result.succeeded(), message);
}

QCoro::Task<> PluginListViewModel::enablePlugin(PluginInfo plugin)
{
    // Not a coroutine itself: it moves the record into the shared one, whose frame owns it across
    // the awaits.
    return runSingleAction(SingleAction::Enable, std::move(plugin));
}

QCoro::Task<> PluginListViewModel::disablePlugin(PluginInfo plugin)
{
    return runSingleAction(SingleAction::Disable, std::move(plugin));
}

QCoro::Task<> PluginListViewModel::updatePlugin(PluginInfo plugin)
{
    return runSingleAction(SingleAction::Update, std::move(plugin));
}

QCoro::Task<> PluginListViewModel::runSingleAction(SingleAction action, PluginInfo plugin)
{
    struct Facts
    {
        const char *word;
        double timeout;
        const char *successKey;
        const char *failureKey;
    };
    // Update is the fallback branch, so a new SingleAction value would run as an update until it
    // gets a branch here.
    const Facts facts = action == SingleAction::Enable
                            ? Facts{"enable", toggleTimeout, "plugins.toast.enabled", "plugins.toast.enableFailed"}
                        : action == SingleAction::Disable
                            ? Facts{"disable", toggleTimeout, "plugins.toast.disabled", "plugins.toast.disableFailed"}
                            : Facts{"update", updateTimeout, "plugins.toast.updated", "plugins.toast.updateFailed"};
    QPointer<PluginListViewModel> self(this);
    beginAction();
    // Both placeholders are filled in one pass, so a "%1" inside a plugin id is left as it is.
    const ShellResult result = co_await m_commands.run(QStringLiteral("orvane plugins %1 %2 2>&1")
                                                .arg(QLatin1String(facts.word), shellQuote(plugin.pluginId)),
                                            facts.timeout);
    if (!self)
        co_return;
    const QString name = installedDisplayName(plugin);
    const QString message = result.succeeded() ? formatted(facts.successKey, {name})
                                               : formatted(facts.failureKey, {name, detailOf(result)});
    co_await reloadThenReport(result.succeeded(), message);
}

QCoro::Task<> PluginListViewModel::updateAllPlugins()
{
    QPointer<PluginListViewModel> self(this);
    beginAction();
    const ShellResult result = co_await m_commands.run(QStringLiteral("orvane plugins update --all 2>&1"), updateTimeout);
    if (!self)
        co_return;
    const QString message = result.succeeded() ? text("plugins.toast.allUpdated")
                                               : formatted("plugins.toast.updateAllFailed", {detailOf(result)});
    co_await reloadThenReport(result.succeeded(), message);
}

QCoro::Task<> PluginListViewModel::uninstallPlugin(PluginInfo plugin)
{
    QPointer<PluginListViewModel> self(this);
    // Refused before beginAction(), so no mark is raised that would need lowering.
    if (plugin.origin != PluginOrigin::Global) {
        m_commands.notifyError(text("plugins.toast.builtInUninstall"));
        co_return;
    }
    beginAction();
    const ShellResult result = co_await m_commands.run(QStringLiteral("orvane plugins uninstall ") + shellQuote(plugin.pluginId)
                                                + QStringLiteral(" --force 2>&1 && echo ") + uninstallSentinel,
                                            uninstallTimeout);
    if (!self)
        co_return;
    // Built from the record passed in, not looked up in m_plugins, so the message can name a
    // plugin that is already gone.
    const QString name = installedDisplayName(plugin);
    bool uninstalled = false;
    QString message;
    // Files are touched only once the sentinel shows that the core has uninstalled the plugin. If
    // the folder then cannot be removed, the whole action is reported as failed, with its own
    // message. The list is reloaded in all three cases.
    if (!holds(result, uninstallSentinel)) {
        message = formatted("plugins.toast.uninstallFailed", {name, detailOf(result)});
    } else if (const std::optional<QString> removalError = removeLeftover(plugin)) {
        message = formatted("plugins.toast.removeFilesFailed", {name, *removalError});
    } else {
        uninstalled = true;
        message = formatted("plugins.toast.uninstalled", {name});
    }
    co_await reloadThenReport(uninstalled, message);
}

// The message comes when the list shows what it tells of, not a listing earlier.
QCoro::Task<> PluginListViewModel::reloadThenReport(bool succeeded, QString message)
{
    // Each beginAction() is matched by the endAction() here, so an action that raised the mark
    // must end through this method while the object lives. The message is taken by value because
    // the caller's string need not outlive the await.
    QPointer<PluginListViewModel> self(this);
    co_await loadPlugins();
    if (!self)
        co_return;
    endAction();
    if (succeeded)
        m_commands.notifySuccess(message);
    else
        m_commands.notifyError(message);
}

QString PluginListViewModel::installedDisplayName(const PluginInfo &plugin) const
{
    // The index is built for this one lookup; its second list is empty because just the catalog is
    // searched.
    const std::optional<PluginCatalogItem> item = PluginLookupIndex(m_pluginCatalog, {}).catalogItem(plugin);
    return PluginDisplayTexts::ofInstalledPlugin(plugin, item, I18n::currentLocaleIdentifier()).displayName;
}

// A link is unlinked, never followed: its target may be the user's own folder.
std::optional<QString> PluginListViewModel::removeLeftover(const PluginInfo &plugin) const
{
    const std::optional<QString> folder = PluginUninstallCleanup::globalInstallURL(
        plugin.pluginId, plugin.source, HomeDirectory::orvaneFilePath(QStringLiteral("extensions")));
    // No known folder, or nothing at its path, means there is nothing to clean up. A broken link
    // still counts as present and goes on to removal.
    if (!folder || !exists(*folder))
        return std::nullopt;
    const QFileInfo leftover(*folder);
    // isDir() follows links, so links are let through by their own test, wherever they point.
    // Anything else that is not a folder is refused and left in place.
    if (!leftover.isSymLink() && !leftover.isDir())
        return text("plugins.error.leftoverNotFolder");
    InstallerFiles::removePath(*folder);
    // Success is judged by looking at the disk again after the removal.
    return exists(*folder) ? std::optional<QString>(text("plugins.error.leftoverNotRemoved")) : std::nullopt;
}

void PluginListViewModel::startLoadPluginMarket(bool forceSync)
{
    // QML gets no task to wait for: the coroutine starts here, runs on after this returns, and
    // shows its progress through the properties.
    loadPluginMarket(forceSync);
}

void PluginListViewModel::startUpdateAllPlugins()
{
    updateAllPlugins();
}

// Overlapping actions keep the mark up until the last one ends.
void PluginListViewModel::beginAction()
{
    // With two overlapping actions the count goes 0, 1, 2, 1, 0, and the signal is sent at the
    // first step and the last.
    if (m_runningActions++ == 0)
        Q_EMIT isPerformingActionChanged();
}

void PluginListViewModel::endAction()
{
    if (--m_runningActions == 0)
        Q_EMIT isPerformingActionChanged();
}

void PluginListViewModel::setLoadingPluginCatalog(bool loading)
{
    // This and the setters below keep a field and its signal together; assigning the field
    // directly would leave bindings stale.
    assignNotifying(this, m_isLoadingPluginCatalog, loading, &PluginListViewModel::isLoadingPluginCatalogChanged);
}

void PluginListViewModel::setPluginCatalogError(const std::optional<QString> &error)
{
    assignNotifying(this, m_pluginCatalogError, error, &PluginListViewModel::pluginCatalogErrorChanged);
}

void PluginListViewModel::setInstallingCatalogPluginName(const std::optional<QString> &name)
{
    assignNotifying(this, m_installingCatalogPluginName, name, &PluginListViewModel::installingCatalogPluginNameChanged);
}

void PluginListViewModel::setPluginCatalog(const QList<PluginCatalogItem> &catalog)
{
    assignNotifying(this, m_pluginCatalog, catalog, &PluginListViewModel::pluginCatalogChanged);
}
