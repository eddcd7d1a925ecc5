#include "Features/Sessions/Services/ChatSessionHeadSplice.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"

namespace ChatSessionHeadSplice {

namespace {

struct Head
{
    QByteArray beforeMessages; // up to and with the array's "["
    QByteArray afterMessages;  // from the array's "]" on
};

// Keys are sorted and every quote inside a string is escaped, so the only
// place this text can appear in the file is the top level's "messages" key.
constexpr QByteArrayView kEmptyMessages = R"("messages":[])";

std::optional<Head> headOf(ChatSession session)
{
    // Released, not cleared: clearing a shared list would allocate room for all of it.
    session.messages = QList<ChatMessage>();
    const QByteArray bytes = ChatSessionCoding::encode(session.toJson());
    const qsizetype at = bytes.indexOf(kEmptyMessages);
    if (at < 0)
        return std::nullopt;
    const qsizetype split = at + kEmptyMessages.size() - 1;
    return Head{bytes.left(split), bytes.mid(split)};
}

bool holdsAt(QIODevice &file, qint64 position, const QByteArray &expected)
{
    return file.seek(position) && file.read(expected.size()) == expected;
}

} // namespace

std::optional<Splice> plan(QIODevice &file, const ChatSession &onDisk, const ChatSession &next)
{
    if (onDisk.messages != next.messages)
        return std::nullopt;
    const auto old = headOf(onDisk);
    const auto fresh = headOf(next);
    if (!old || !fresh)
        return std::nullopt;
    const qint64 size = file.size();
    const qint64 kept = size - old->beforeMessages.size() - old->afterMessages.size();
    if (kept < 0 || !holdsAt(file, 0, old->beforeMessages)
        || !holdsAt(file, size - old->afterMessages.size(), old->afterMessages))
        return std::nullopt;
    return Splice{fresh->beforeMessages, old->beforeMessages.size(), kept, fresh->afterMessages};
}

} // namespace ChatSessionHeadSplice
