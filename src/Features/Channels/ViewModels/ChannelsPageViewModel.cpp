/*
 * Carries out the loading, adding and removing of channels, and supplies the add-channel draft
 * with the callbacks it works through. A change marks the window busy, runs a core command or
 * edits the configuration file, shows a notice, reloads the list and then clears the mark. The
 * operations are coroutines, so each guards the object it needs after a wait with a QPointer: the
 * page for changes, the shared list for loads. The start methods launch them without waiting for
 * the result.
 */
#include "Features/Channels/ViewModels/ChannelsPageViewModel.h"

#include "Features/Channels/Models/ChannelType.h"
#include "Features/Channels/Services/ChannelCommands.h"
#include "Features/Channels/Services/ChannelConfigEditor.h"
#include "Features/Channels/ViewModels/AddChannelDraft.h"
#include "Features/Channels/ViewModels/ChannelListViewModel.h"
#include "Features/Channels/ViewModels/WeixinChannelViewModel.h"
#include "Localization/I18n.h"
#include "Shared/Models/DingTalkChannelConfig.h"

#include <QPointer>
#include <QVariantList>

namespace {

// Takes the list by value so that it can be filtered in place and moved into the sort.
QList<ChannelInfo> enabledForDisplay(QList<ChannelInfo> channels)
{
    channels.removeIf([](const ChannelInfo &channel) { return !channel.enabled; });
    return ChannelCommands::sortedForDisplay(std::move(channels));
}

QString message(const QString &key, const QVariantList &arguments)
{
    return I18n::format(key, std::nullopt, arguments);
}

// The name a person gave the account, else its id.
QString accountLabel(const QString &accountId, const QString &displayName)
{
    const QString name = displayName.trimmed();
    // A display name of blanks only falls back to the account id, while " Work " is shown as
    // "Work".
    return name.isEmpty() ? accountId : name;
}

} // namespace

ChannelsPageViewModel::ChannelsPageViewModel(ChannelListViewModel *channels, WeixinChannelViewModel *weixin,
                                             ChannelsPageOperations operations, QObject *parent)
    : QObject(parent)
    , m_channels(channels)
    , m_weixin(weixin)
    , m_operations(std::move(operations))
    , m_addChannelDraft(new AddChannelDraft(addChannelOperations(), this))
{
    // A successful Weixin login changes the channels outside the add methods here, so the list is
    // loaded again.
    connect(m_weixin, &WeixinChannelViewModel::loginSucceeded, this, &ChannelsPageViewModel::startLoadChannels);
}

// The callbacks capture this page and read its members only when called. The draft that holds them
// is a child of the page.
AddChannelOperations ChannelsPageViewModel::addChannelOperations()
{
    AddChannelOperations operations;
    operations.loadPlugins = [this] { return m_operations.loadPlugins(); };
    operations.installedPlugins = [this] { return m_operations.installedPlugins(); };
    operations.installPlugin = [this](QString spec) { return m_operations.installPlugin(std::move(spec)); };
    operations.installWeixinPlugin = [this] { return m_operations.installWeixinPlugin(); };
    operations.reportPluginInstall = [this](bool installed, const QString &channelType) {
        const QString name = ChannelType::capitalised(channelType);
        if (installed)
            m_operations.core.showSuccess(message(QStringLiteral("dashboard.channels.toast.pluginInstalled"), {name}));
        else
            m_operations.core.showError(message(QStringLiteral("dashboard.channels.toast.pluginInstallFailed"), {name}));
    };
    // The number of arguments picks the addChannel() overload: four for a token, five for a key
    // and secret. All are strings, so a swapped order would still compile.
    operations.addTokenChannel = [this](QString type, QString token, QString account, QString name) {
        return addChannel(std::move(type), std::move(token), std::move(account), std::move(name));
    };
    operations.addAppKeyChannel = [this](QString type, QString key, QString secret, QString account, QString name) {
        return addChannel(std::move(type), std::move(key), std::move(secret), std::move(account), std::move(name));
    };
    operations.resetWeixinLogin = [this] { m_weixin->resetWeixinLogin(); };
    return operations;
}

void ChannelsPageViewModel::setPerformingAction(bool performing)
{
    // Passed on before the early return, because the draft keeps its own copy of the flag and does
    // its own check for a change.
    m_addChannelDraft->setPerformingAction(performing);
    if (m_isPerformingAction == performing)
        return;
    m_isPerformingAction = performing;
    Q_EMIT isPerformingActionChanged();
}

void ChannelsPageViewModel::pluginsChanged()
{
    m_addChannelDraft->pluginsChanged();
}

QCoro::Task<> ChannelsPageViewModel::loadChannels()
{
    // Guards the list rather than the page. After the wait only this pointer and locals are used,
    // so the load can finish even when the page has been destroyed.
    QPointer<ChannelListViewModel> list(m_channels);
    const quint64 load = list->beginLoad();
    // Done before the status command starts, so that the command meets the file as this step
    // leaves it.
    ChannelConfigEditor::sanitizeRejectedDingTalkKeysIfNeeded(m_operations.configPath());
    auto run = m_operations.core.runCommand(ChannelCommands::statusCommand, ChannelCommands::timeoutSeconds);
    const ShellResult result = co_await std::move(run);
    // The list outlives this page in the app; it must hear that its load ended.
    if (!list)
        co_return;
    const QList<ChannelInfo> channels = enabledForDisplay(ChannelCommands::parseChannelStatus(result.output));
    // An error is looked for only when no enabled channel is left to show. With one enabled and
    // one disabled channel the list has one row and no error; with both disabled the output is
    // searched for one.
    const auto loadError =
        channels.isEmpty() ? DingTalkChannelConfig::statusLoadError(result.output) : std::optional<QString>();
    // The number from beginLoad() lets the list drop this result if a newer load has already
    // published.
    list->finishLoad(load, channels, loadError);
}

QCoro::Task<> ChannelsPageViewModel::addChannel(QString channelType, QString token, QString accountId,
                                                QString displayName)
{
    QPointer<ChannelsPageViewModel> self(this);
    m_operations.setBusy(true);
    // Normalised once up front, so the command and the notice speak of the same account.
    accountId = ChannelConfigEditor::normalizedAccountId(accountId);
    // The resolved key goes into the command, while the notices keep using the channel type.
    const QString key = ChannelConfigEditor::resolvedWriteKey(m_operations.configPath(), channelType);
    auto run = m_operations.core.runCommand(ChannelCommands::addCommand(key, token, accountId, displayName),
                                       ChannelCommands::timeoutSeconds);
    const ShellResult result = co_await std::move(run);
    // The page may have been destroyed during the wait, and m_operations with it, so no member may
    // be used before this check.
    if (!self)
        co_return;
    if (ChannelCommands::changeSucceeded(result))
        m_operations.core.showSuccess(message(QStringLiteral("dashboard.channels.toast.added"),
                                         {ChannelType::capitalised(channelType), accountLabel(accountId, displayName)}));
    else
        m_operations.core.showError(message(QStringLiteral("dashboard.channels.toast.addFailed"),
                                       {ChannelType::capitalised(channelType), accountLabel(accountId, displayName),
                                        ChannelCommands::failureText(result, token)}));
    // Reloads after a failure too, so the rows show what the core reports and not what was
    // attempted. The busy mark stays up until the reload has ended.
    auto reload = loadChannels();
    co_await std::move(reload);
    if (!self)
        co_return;
    m_operations.setBusy(false);
}

QCoro::Task<> ChannelsPageViewModel::addChannel(QString channelType, QString appKey, QString appSecret,
                                                QString accountId, QString displayName)
{
    QPointer<ChannelsPageViewModel> self(this);
    m_operations.setBusy(true);
    accountId = ChannelConfigEditor::normalizedAccountId(accountId);
    // Edits the configuration file directly instead of running a core command, so there is no wait
    // before the outcome is known.
    const auto added = ChannelConfigEditor::addAppKeyAccount(m_operations.configPath(), channelType, appKey,
                                                             appSecret, accountId, displayName);
    // Without a configuration nothing was added, so this path skips the reload and has to clear
    // the busy mark itself. Other failures go on to the common notice and reload.
    if (!added && added.error().kind == ChannelConfigEditor::Failure::Kind::NoConfig) {
        m_operations.core.showError(message(QStringLiteral("dashboard.channels.toast.readConfigFailed"), {}));
        m_operations.setBusy(false);
        co_return;
    }
    if (added)
        m_operations.core.showSuccess(message(QStringLiteral("dashboard.channels.toast.added"),
                                         {ChannelType::capitalised(channelType), accountLabel(accountId, displayName)}));
    else
        m_operations.core.showError(message(QStringLiteral("dashboard.channels.toast.addFailed"),
                                       {ChannelType::capitalised(channelType), accountLabel(accountId, displayName),
                                        added.error().description}));
    // The first wait of this overload, and so the first point after which the page may be gone.
    auto reload = loadChannels();
    co_await std::move(reload);
    if (!self)
        co_return;
    m_operations.setBusy(false);
}

// Takes the channel by value: the coroutine needs it across its waits, while the caller's copy
// ends with the call and a reload replaces the list.
QCoro::Task<> ChannelsPageViewModel::removeChannel(ChannelInfo channel)
{
    QPointer<ChannelsPageViewModel> self(this);
    m_operations.setBusy(true);
    // The lookup gets the name in lower case, so "Telegram" is resolved as "telegram"; the notices
    // keep the name as shown.
    const QString key = ChannelConfigEditor::resolvedWriteKey(m_operations.configPath(), channel.name.toLower());
    auto run = m_operations.core.runCommand(ChannelCommands::removeCommand(key, channel.account),
                                       ChannelCommands::timeoutSeconds);
    const ShellResult result = co_await std::move(run);
    if (!self)
        co_return;
    // The configuration is edited only after the core has confirmed the removal, so a failed
    // command leaves the account's entry untouched. The edit comes before the reload, which then
    // reads the final state.
    if (ChannelCommands::changeSucceeded(result)) {
        // The core has dropped the account; a failed flag edit changes nothing the user sees.
        (void)ChannelConfigEditor::disableAccount(m_operations.configPath(), key, channel.account);
        m_operations.core.showSuccess(message(QStringLiteral("dashboard.channels.toast.removed"), {channel.name}));
    } else {
        m_operations.core.showError(message(QStringLiteral("dashboard.channels.toast.removeFailed"),
                                       {channel.name, ChannelCommands::failureText(result)}));
    }
    // Runs after success and failure alike, with the busy mark still set.
    auto reload = loadChannels();
    co_await std::move(reload);
    if (!self)
        co_return;
    m_operations.setBusy(false);
}

// A plain slot for the login signal: the load starts at the call, and dropping its task does not
// stop it.
void ChannelsPageViewModel::startLoadChannels()
{
    loadChannels();
}

void ChannelsPageViewModel::startRemoveChannel(const QString &channelId)
{
    // Each load gives the channels new ids, so an id taken from a row before a reload may no
    // longer be found; nothing is removed then.
    if (const auto channel = m_channels->channel(channelId))
        removeChannel(*channel);
}
