/*
 * Keeps the form for adding a channel and works out from it, at each read, what the user may do
 * next. Setters emit the shared changed signal only when a value differs, and QML then reads the
 * dependent properties again. The asynchronous steps note the opening counter before they wait and
 * compare it afterwards, along with a QPointer, so that a late result neither touches a destroyed
 * object nor alters a newer opening.
 */
#include "Features/Channels/ViewModels/AddChannelDraft.h"

#include <QPointer>

namespace {

// Spaces and tabs only: a line break still counts as typed text.
bool hasTextBesidesBlanks(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c != QLatin1Char(' ') && c != QLatin1Char('\t'); });
}

} // namespace

AddChannelDraft::AddChannelDraft(AddChannelOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
{
}

QStringList AddChannelDraft::channelTypeNames() const
{
    QStringList names;
    for (const ChannelType &type : ChannelType::all())
        names.append(ChannelType::capitalised(type.id));
    return names;
}

int AddChannelDraft::selectedIndex() const
{
    const QList<ChannelType> &types = ChannelType::all();
    for (int index = 0; index < types.size(); ++index) {
        if (types.at(index).id == m_selectedChannel)
            return index;
    }
    return -1;
}

void AddChannelDraft::setSelectedIndex(int index)
{
    // Ignores an index outside the list, including the -1 that selectedIndex() gives for an
    // unknown type.
    if (index >= 0 && index < ChannelType::all().size())
        setSelectedChannel(ChannelType::all().at(index).id);
}

void AddChannelDraft::setSelectedChannel(const QString &channel)
{
    // Choosing the same type again must keep what has been typed, so the clearing below is for a
    // real change only.
    if (m_selectedChannel == channel)
        return;
    m_selectedChannel = channel;
    m_token.clear();
    m_appKey.clear();
    m_appSecret.clear();
    m_displayName.clear();
    m_accountId = defaultAccount;
    m_operations.resetWeixinLogin();
    Q_EMIT changed();
}

void AddChannelDraft::setField(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void AddChannelDraft::setToken(const QString &token)
{
    setField(m_token, token);
}

void AddChannelDraft::setAppKey(const QString &appKey)
{
    setField(m_appKey, appKey);
}

void AddChannelDraft::setAppSecret(const QString &appSecret)
{
    setField(m_appSecret, appSecret);
}

void AddChannelDraft::setAccountId(const QString &accountId)
{
    setField(m_accountId, accountId);
}

void AddChannelDraft::setDisplayName(const QString &displayName)
{
    setField(m_displayName, displayName);
}

bool AddChannelDraft::usesAppKeyAuth() const
{
    return m_selectedChannel == QLatin1String("dingtalk") || m_selectedChannel == QLatin1String("feishu");
}

bool AddChannelDraft::hasMatchingPlugin() const
{
    const QStringList &aliases = selectedType().pluginAliases;
    const QList<PluginInfo> plugins = m_operations.installedPlugins();
    return std::any_of(plugins.cbegin(), plugins.cend(), [&aliases](const PluginInfo &plugin) {
        return ChannelType::pluginMatchesChannel(plugin, aliases);
    });
}

bool AddChannelDraft::isPluginInstalled() const
{
    // Until the list has been loaded a missing match proves nothing, so the plugin counts as
    // installed.
    return !m_pluginsLoaded || hasMatchingPlugin();
}

bool AddChannelDraft::canAdd() const
{
    // Weixin is refused here whatever the fields hold, as it is linked by its own login. The
    // account is trimmed of all whitespace, while the secrets are tested for spaces and tabs only:
    // a token of two spaces blocks the add, a lone line break does not.
    if (!isPluginInstalled() || m_isPerformingAction || m_installingRequiredPlugin || isWeixin()
        || m_accountId.trimmed().isEmpty())
        return false;
    if (usesAppKeyAuth())
        return hasTextBesidesBlanks(m_appKey) && hasTextBesidesBlanks(m_appSecret);
    return hasTextBesidesBlanks(m_token);
}

void AddChannelDraft::setPerformingAction(bool performing)
{
    if (m_isPerformingAction == performing)
        return;
    m_isPerformingAction = performing;
    Q_EMIT changed();
}

void AddChannelDraft::pluginsChanged()
{
    // The plugin list is not stored here but fetched on demand, so announcing a change is enough
    // to refresh the rules.
    Q_EMIT changed();
}

void AddChannelDraft::setPresented(bool presented)
{
    if (m_isPresented == presented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
}

QCoro::Task<> AddChannelDraft::present()
{
    QPointer<AddChannelDraft> self(this);
    // Makes earlier waits stale. If the sheet is opened twice, the first call holds 1 and the
    // second raises the counter to 2; when the first load ends, 1 differs from 2 and it leaves
    // m_pluginsLoaded alone.
    const quint64 opening = ++m_opening;
    m_selectedChannel = initialChannel;
    m_token.clear();
    m_appKey.clear();
    m_appSecret.clear();
    m_accountId = defaultAccount;
    m_displayName.clear();
    m_pluginsLoaded = false;
    m_installingRequiredPlugin = false;
    Q_EMIT changed();
    setPresented(true);
    co_await m_operations.loadPlugins();
    if (!self || m_opening != opening)
        co_return;
    m_pluginsLoaded = true;
    Q_EMIT changed();
}

QCoro::Task<> AddChannelDraft::installRequiredPlugin()
{
    // A copy, because the selected type can change while the install is awaited.
    const std::optional<QString> spec = selectedType().installSpec;
    // A type without a spec has nothing to install, and a second request during a running install
    // is dropped.
    if (!spec || m_installingRequiredPlugin)
        co_return;
    QPointer<AddChannelDraft> self(this);
    const quint64 opening = m_opening;
    m_installingRequiredPlugin = true;
    Q_EMIT changed();
    if (isWeixin())
        co_await m_operations.installWeixinPlugin();
    else
        co_await m_operations.installPlugin(*spec);
    // Only survival is checked here: the install may have changed the plugins, so the reload runs
    // even if the sheet has been reopened meanwhile.
    if (!self)
        co_return;
    co_await m_operations.loadPlugins();
    // A newer opening has already cleared the install flag and looks after its own state, so a
    // stale install neither resets it nor reports an outcome.
    if (!self || m_opening != opening)
        co_return;
    m_pluginsLoaded = true;
    m_installingRequiredPlugin = false;
    Q_EMIT changed();
    // This callback may be left unset; calling an empty std::function would throw.
    if (m_operations.reportPluginInstall)
        m_operations.reportPluginInstall(hasMatchingPlugin(), selectedType().id);
}

QCoro::Task<> AddChannelDraft::add()
{
    // Checked again because startAdd() can be invoked whatever state the button shows.
    if (!canAdd())
        co_return;
    QPointer<AddChannelDraft> self(this);
    const quint64 opening = m_opening;
    if (usesAppKeyAuth())
        co_await m_operations.addAppKeyChannel(m_selectedChannel, m_appKey, m_appSecret, m_accountId, m_displayName);
    else
        co_await m_operations.addTokenChannel(m_selectedChannel, m_token, m_accountId, m_displayName);
    // An add begun in an earlier opening must not close the sheet the user has opened since.
    if (!self || m_opening != opening)
        co_return;
    setPresented(false);
}

// The returned task is dropped on purpose: a QCoro task starts running at the call and carries on
// without its handle.
void AddChannelDraft::startPresent()
{
    present();
}

void AddChannelDraft::startInstallRequiredPlugin()
{
    installRequiredPlugin();
}

void AddChannelDraft::startAdd()
{
    add();
}

// The fields stay as they are; present() clears them at the next opening.
void AddChannelDraft::close()
{
    m_operations.resetWeixinLogin();
    setPresented(false);
}
