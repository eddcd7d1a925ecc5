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

} // namespace

std::optional<QByteArray> apply(QByteArray file, const ChatSession &onDisk, const ChatSession &next)
{
    if (onDisk.messages != next.messages)
        return std::nullopt;
    const auto old = headOf(onDisk);
    const auto fresh = headOf(next);
    if (!old || !fresh)
        return std::nullopt;
    const qsizetype kept = file.size() - old->beforeMessages.size() - old->afterMessages.size();
    if (kept < 0 || !file.startsWith(old->beforeMessages) || !file.endsWith(old->afterMessages))
        return std::nullopt;
    // In place: a long chat's bytes are moved once, never copied into a second buffer.
    file.replace(file.size() - old->afterMessages.size(), old->afterMessages.size(), fresh->afterMessages);
    file.replace(0, old->beforeMessages.size(), fresh->beforeMessages);
    return file;
}

} // namespace ChatSessionHeadSplice
