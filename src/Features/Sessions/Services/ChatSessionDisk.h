#pragma once

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Services/ChatSessionHeadSplice.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// File work on the chat session folders, free of any store state so that it
// can run on a worker thread. Everything written here is private to the user:
// folders it creates are 0700 and files it writes 0600.
namespace ChatSessionDisk {

inline constexpr auto indexFileName = QLatin1StringView("index.json");

QString sessionFileName(const QUuid &id);
// The agent's ".sessions" folder below `orvaneBaseDir`, or nothing for an
// agent id that could leave its folder.
std::optional<QString> sessionsDirectory(const QString &orvaneBaseDir, const QString &agentId);

enum class ReadFailure { Unreadable, Undecodable };

struct SessionRead
{
    std::optional<ChatSession> session;
    std::optional<ReadFailure> failure;
    QString error;
};
SessionRead readSession(const QString &path);

struct IndexRead
{
    QList<ChatSessionMetadata> entries;
    bool damaged = false;
};
// Entry by entry, so one bad entry does not hide the others; a missing file is empty, not damaged.
IndexRead readIndex(const QString &path);

// The bytes of the entries' JSON form, written directly; an entry the direct
// writer leaves out goes through that form.
QByteArray encodeEntries(const QList<ChatSessionMetadata> &entries);
// The entries of one agent's index, in the index's order.
QList<ChatSessionMetadata> agentEntries(const QList<ChatSessionMetadata> &index, const QString &agentId);

// Atomic replace, 0600, parent folders made private first.
std::expected<void, QString> writePrivateFile(const QString &path, const QByteArray &bytes);
// The same, the new file made of the splice's head, the bytes it keeps of
// `source` and its tail. The kept bytes go from file to file in the kernel,
// so a long chat's conversation is never read into memory to be rewritten.
std::expected<void, QString> writePrivateFile(const QString &path, const ChatSessionHeadSplice::Splice &splice,
                                              QFile &source);

} // namespace ChatSessionDisk
