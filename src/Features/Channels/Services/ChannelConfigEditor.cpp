/*
 * Writes channel accounts into the core's JSON configuration and switches them off there.
 * addAppKeyAccount and disableAccount take the same path: read the file, check the types along the
 * account's path, build a new root with a pure edit, write it. A failure before the last step
 * returns without writing. The "default" account's fields sit directly in the channel's entry,
 * while other accounts sit under its "accounts" object, so each step treats the two cases apart.
 */
#include "Features/Channels/Services/ChannelConfigEditor.h"

#include "Shared/Models/AppSettingsManager.h"
#include "Shared/Models/ConfigObjectPaths.h"
#include "Shared/Models/DingTalkChannelConfig.h"

#include <QCoreApplication>

namespace {

const QString channelsKey = QStringLiteral("channels");
const QString accountsKey = QStringLiteral("accounts");
const QString enabledKey = QStringLiteral("enabled");
const QString defaultAccount = QStringLiteral("default");

// A missing key and a value of another type both give an empty object. The edits build on that, so
// requireObjects has to run before them; otherwise a wrong-typed value would be replaced without
// notice.
QJsonObject objectAt(const QJsonObject &object, const QString &key)
{
    return object.value(key).toObject();
}

// The check and the edits both find the entry through this function with the file's channels, so
// the object that was checked is the one that gets changed.
QString entryKey(const QJsonObject &channels, const QString &channelType)
{
    return DingTalkChannelConfig::isDingTalkChannel(channelType) ? DingTalkChannelConfig::resolvedConfigKey(channels)
                                                                 : channelType;
}

QJsonObject feishuRecord(const QString &appKey, const QString &appSecret, const QString &displayName)
{
    QJsonObject record{
        {QStringLiteral("connectionMode"), QStringLiteral("websocket")},
        {QStringLiteral("appId"), appKey},
        {QStringLiteral("appSecret"), appSecret},
        {QStringLiteral("dmPolicy"), QStringLiteral("open")},
        {enabledKey, true},
        {QStringLiteral("groupPolicy"), QStringLiteral("open")},
        {QStringLiteral("requireMention"), false},
    };
    // A blank name is left out, not stored as empty, so merging the record into an existing
    // default account keeps the name already there.
    const QString name = displayName.trimmed();
    if (!name.isEmpty())
        record.insert(QStringLiteral("name"), name);
    return record;
}

ChannelConfigEditor::Failure failureOf(const ConfigFileError &error)
{
    using Kind = ChannelConfigEditor::Failure::Kind;
    // A missing folder counts as having no configuration, like a missing file; every other kind of
    // error is a plain failure.
    return {error.kind == ConfigFileError::Kind::FolderMissing ? Kind::NoConfig : Kind::Failed,
            error.localizedDescription()};
}

// The file as it is now; a missing file is a failure of its own.
std::expected<QJsonObject, ChannelConfigEditor::Failure> currentConfig(const QString &path)
{
    auto read = AppSettingsManager::readConfigForWrite(path);
    if (!read)
        return std::unexpected(failureOf(read.error()));
    // Two layers are unwrapped: the outer result tells whether reading worked, the inner optional
    // whether there was a file at all.
    if (!*read)
        return std::unexpected(ChannelConfigEditor::Failure{
            ChannelConfigEditor::Failure::Kind::NoConfig,
            QCoreApplication::translate("ChannelConfigEditor", "The configuration file %1 does not exist.").arg(path)});
    return **read;
}

// The objects an edit of one account goes into: a value of another type at
// one of them is refused, never replaced.
std::expected<void, ChannelConfigEditor::Failure> requireObjects(const QString &path, const QJsonObject &root,
                                                                 const QString &channelType, const QString &accountId)
{
    const QString key = entryKey(objectAt(root, channelsKey), channelType);
    // The path is channels/feishu for the default account and channels/feishu/accounts/work for an
    // account "work".
    QStringList accountPath{channelsKey, key};
    if (accountId != defaultAccount)
        accountPath << accountsKey << accountId;
    if (auto typed = ConfigObjectPaths::requireObjects(path, root, {accountPath}); !typed)
        return std::unexpected(failureOf(typed.error()));
    return {};
}

std::expected<void, ChannelConfigEditor::Failure> write(const QString &path, const QJsonObject &root)
{
    if (auto written = AppSettingsManager::writeConfigFile(path, root); !written)
        return std::unexpected(failureOf(written.error()));
    return {};
}

} // namespace

QString ChannelConfigEditor::normalizedAccountId(const QString &accountId)
{
    const QString trimmed = accountId.trimmed();
    return trimmed.isEmpty() ? defaultAccount : trimmed;
}

QString ChannelConfigEditor::resolvedWriteKey(const QString &path, const QString &channelType)
{
    if (!DingTalkChannelConfig::isDingTalkChannel(channelType))
        return channelType;
    const auto root = AppSettingsManager::readConfigDict(path);
    // When the file can't be read, the key is resolved from an empty channels object.
    return DingTalkChannelConfig::resolvedConfigKey(root ? objectAt(*root, channelsKey) : QJsonObject());
}

QJsonObject ChannelConfigEditor::accountRecord(const QString &channelType, const QString &appKey,
                                               const QString &appSecret, const QString &displayName)
{
    if (channelType == QLatin1String("feishu"))
        return feishuRecord(appKey, appSecret, displayName);
    return DingTalkChannelConfig::defaultAccountConfig(appKey, appSecret, displayName);
}

// Expects an account id that is already normalised, since only the exact text "default" selects
// the channel's own entry.
QJsonObject ChannelConfigEditor::withAccount(QJsonObject root, const QString &channelType, const QString &accountId,
                                             const QJsonObject &record)
{
    QJsonObject channels = objectAt(root, channelsKey);
    const QString key = entryKey(channels, channelType);
    QJsonObject entry = objectAt(channels, key);
    if (accountId == defaultAccount) {
        // The record is merged key by key: its values replace those of the same name, while the
        // entry's other keys, "accounts" among them, stay.
        for (auto it = record.constBegin(); it != record.constEnd(); ++it)
            entry.insert(it.key(), it.value());
    } else {
        QJsonObject accounts = objectAt(entry, accountsKey);
        // A named account is set as a whole: an earlier record under the same id is replaced, not
        // merged. The other accounts are untouched.
        accounts.insert(accountId, record);
        entry.insert(accountsKey, accounts);
        // The entry has a flag of its own, which disabling the default account sets to false. It
        // is raised here so that the channel is on again for the new account.
        entry.insert(enabledKey, true);
    }
    // QJsonObject hands out copies, so each changed object must be put back into its parent, from
    // the innermost outwards; leaving out one step would lose the edit.
    channels.insert(key, entry);
    root.insert(channelsKey, channels);
    // This runs after the insertion so that the new record is covered as well.
    DingTalkChannelConfig::stripRejectedKeys(root);
    return root;
}

QJsonObject ChannelConfigEditor::withAccountDisabled(QJsonObject root, const QString &channelKey,
                                                     const QString &accountId)
{
    QJsonObject channels = objectAt(root, channelsKey);
    const QString key = entryKey(channels, channelKey);
    QJsonObject entry = objectAt(channels, key);
    // For the default account the flag is that of the channel's entry; the records under
    // "accounts" keep theirs.
    if (accountId == defaultAccount) {
        entry.insert(enabledKey, false);
    } else {
        QJsonObject accounts = objectAt(entry, accountsKey);
        // An id the file doesn't hold yet gets a record with only the disabled flag.
        QJsonObject account = objectAt(accounts, accountId);
        account.insert(enabledKey, false);
        accounts.insert(accountId, account);
        entry.insert(accountsKey, accounts);
    }
    channels.insert(key, entry);
    root.insert(channelsKey, channels);
    return root;
}

std::expected<void, ChannelConfigEditor::Failure>
ChannelConfigEditor::addAppKeyAccount(const QString &path, const QString &channelType, const QString &appKey,
                                      const QString &appSecret, const QString &accountId, const QString &displayName)
{
    const auto root = currentConfig(path);
    if (!root)
        return std::unexpected(root.error());
    // The id is normalised before the check, so the check and the edit address the same account: "
    // work " becomes "work", a blank one "default".
    const QString account = normalizedAccountId(accountId);
    if (auto typed = requireObjects(path, *root, channelType, account); !typed)
        return typed;
    const QJsonObject record = accountRecord(channelType, appKey, appSecret, displayName);
    return write(path, withAccount(*root, channelType, account, record));
}

// The account id is used as given, unlike in addAppKeyAccount, so the caller passes it in the form
// the file uses.
std::expected<void, ChannelConfigEditor::Failure>
ChannelConfigEditor::disableAccount(const QString &path, const QString &channelKey, const QString &accountId)
{
    const auto root = currentConfig(path);
    if (!root)
        return std::unexpected(root.error());
    if (auto typed = requireObjects(path, *root, channelKey, accountId); !typed)
        return typed;
    return write(path, withAccountDisabled(*root, channelKey, accountId));
}

bool ChannelConfigEditor::sanitizeRejectedDingTalkKeysIfNeeded(const QString &path)
{
    // stripRejectedKeys edits the root in place and reports whether it removed something. A file
    // with nothing to remove is therefore not rewritten, and an unreadable one is never passed on.
    auto root = AppSettingsManager::readConfigDict(path);
    if (!root || !DingTalkChannelConfig::stripRejectedKeys(*root))
        return false;
    (void)AppSettingsManager::writeConfigFile(path, *root);
    return true;
}
