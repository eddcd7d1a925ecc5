/*
 * Sets up a temporary home with the sessions folder of one agent and lets a test fill and inspect
 * it. The static functions turn messages into transcript bytes that can be joined and passed to
 * writeFile, while coreEntry and writeIndex describe those transcripts in the index. Index and
 * transcripts are written separately, so a test can make them disagree.
 */
#pragma once

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// An agent's sessions folder as the stand-in core writes it: "sessions.json"
// with absolute "sessionFile" paths and JSON Lines transcripts that begin
// with a session header.
class CoreTranscriptFixture
{
public:
    explicit CoreTranscriptFixture(QString agentId = QStringLiteral("main"))
        : m_agentId(std::move(agentId))
    {
        // writeFile does not create folders, so the folder has to exist from the start.
        QDir().mkpath(sessionsDir());
    }

    QString orvaneHome() const { return m_home.filePath(QStringLiteral(".orvane")); }
    QString sessionsDir() const { return orvaneHome() + QStringLiteral("/agents/") + m_agentId + QStringLiteral("/sessions"); }
    QString path(const QString &name) const { return sessionsDir() + u'/' + name; }
    QString indexPath() const { return path(QStringLiteral("sessions.json")); }

    static QByteArray header(const QString &sessionId)
    {
        return line({{"type", "session"}, {"version", 3}, {"id", sessionId},
                     {"timestamp", "2026-03-01T09:00:00.000Z"}, {"cwd", "/tmp/workspace"}});
    }
    static QByteArray userLine(const QString &id, const QString &text, const QString &runKey = {},
                               const QString &parentId = {})
    {
        // The time is 2026-03-01 09:00 UTC in milliseconds, the same instant as in the header. It
        // is cast to qint64 because it does not fit into 32 bits.
        QJsonObject message{{"role", "user"}, {"content", text}, {"timestamp", qint64(1772355600000)}};
        // The key is stored in two places with a suffix, so `r1` becomes `r1:user` in both.
        // Without a run key the whole `__orvane` object is left out, including the owner flag.
        if (!runKey.isEmpty()) {
            message.insert("idempotencyKey", runKey + ":user");
            message.insert("__orvane", QJsonObject{{"senderIsOwner", true}, {"idempotencyKey", runKey + ":user"}});
        }
        return entry(id, parentId, message);
    }
    // The content is an array of typed parts here, while a user line carries plain text.
    static QByteArray replyLine(const QString &id, const QString &text, const QString &parentId = {})
    {
        return entry(id, parentId,
                     {{"role", "assistant"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}});
    }
    // An empty parentId is written as JSON null, so the key is present in every entry.
    static QByteArray entry(const QString &id, const QString &parentId, const QJsonObject &message)
    {
        return line({{"type", "message"}, {"id", id},
                     {"parentId", parentId.isEmpty() ? QJsonValue() : QJsonValue(parentId)},
                     {"timestamp", "2026-03-01T09:00:01.000Z"}, {"message", message}});
    }
    // Compact output contains no raw line breaks, and those inside a text are escaped, so each
    // object stays on one line.
    static QByteArray line(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

    // Replaces any earlier content and returns the full path of the file.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return file.fileName();
    }
    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeIndex(const QJsonObject &index) const { writeFile(QStringLiteral("sessions.json"), QJsonDocument(index).toJson()); }
    // A missing or unparsable index comes back as an empty object.
    QJsonObject index() const { return QJsonDocument::fromJson(readFile(QStringLiteral("sessions.json"))).object(); }
    // The entry the core makes for a chat whose transcript is `<sessionId>.jsonl`.
    QJsonObject coreEntry(const QString &sessionId) const
    {
        // Only describes the transcript; the file itself has to be written with writeFile.
        return {{"sessionId", sessionId}, {"sessionFile", path(sessionId + ".jsonl")},
                {"createdAt", qint64(1772355600000)}, {"updatedAt", qint64(1772355600000)}};
    }
    // Sorted by name, and includes sessions.json when it exists.
    QStringList names() const { return QDir(sessionsDir()).entryList(QDir::Files, QDir::Name); }

private:
    TestHome m_home;
    QString m_agentId;
};
