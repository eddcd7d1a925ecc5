#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>

// The channel entries of the core's configuration file that the app writes
// itself: app-key accounts (Feishu, DingTalk), the disabled flag after a
// removal, and the DingTalk clean-up. Every edit reads the file again just
// before it writes, keeps every key it does not touch, and replaces the file
// atomically with owner-only access; a file that is not a JSON object, or
// that holds a value of another type where the edit goes (`channels`, the
// channel, its `accounts`, the account), is never written over.
class ChannelConfigEditor
{
public:
    struct Failure
    {
        // NoConfig: there is no configuration file to add to. Failed: it is
        // not a JSON object or holds a wrong-typed value (and was left as it
        // is), or could not be replaced.
        enum class Kind { NoConfig, Failed };
        Kind kind = Kind::Failed;
        QString description;
    };

    // Trimmed; blank is "default". Case is kept.
    static QString normalizedAccountId(const QString &accountId);
    // For DingTalk, the entry key the file already uses; any other type unchanged.
    static QString resolvedWriteKey(const QString &path, const QString &channelType);
    // The Feishu record when the type is exactly "feishu", else DingTalk's.
    static QJsonObject accountRecord(const QString &channelType, const QString &appKey, const QString &appSecret,
                                     const QString &displayName);

    // The pure edits over a configuration root.
    static QJsonObject withAccount(QJsonObject root, const QString &channelType, const QString &accountId,
                                   const QJsonObject &record);
    static QJsonObject withAccountDisabled(QJsonObject root, const QString &channelKey, const QString &accountId);

    static std::expected<void, Failure> addAppKeyAccount(const QString &path, const QString &channelType,
                                                         const QString &appKey, const QString &appSecret,
                                                         const QString &accountId, const QString &displayName);
    // A missing or unreadable file is left alone.
    static std::expected<void, Failure> disableAccount(const QString &path, const QString &channelKey,
                                                       const QString &accountId);
    // True when rejected DingTalk keys were found and a write was tried.
    static bool sanitizeRejectedDingTalkKeysIfNeeded(const QString &path);
};
