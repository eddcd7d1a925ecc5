#pragma once

#include "Features/Sessions/Models/ChatSession.h"

#include <QByteArray>
#include <QIODevice>

#include <optional>

// A chat file whose messages did not change is rewritten from its own bytes:
// the conversation's bytes are kept as they are and only the keys around them
// (title, flags, dates, gateway session id) are encoded again. A long chat's
// rename or recorded session id then costs a copy, not an encode.
namespace ChatSessionHeadSplice {

// The new file: `head`, then the old file's `keptLength` bytes from
// `keptFrom` on (the messages), then `tail`.
struct Splice
{
    QByteArray head;
    qint64 keptFrom = 0;
    qint64 keptLength = 0;
    QByteArray tail;
};

// The keys of `next` around the messages of `file`, which holds `onDisk`;
// only the file's two ends are read. Nothing when the messages differ or the
// file's keys around its messages are not exactly what the store writes for
// `onDisk`.
std::optional<Splice> plan(QIODevice &file, const ChatSession &onDisk, const ChatSession &next);

} // namespace ChatSessionHeadSplice
