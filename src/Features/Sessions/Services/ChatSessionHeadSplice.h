#pragma once

#include "Features/Sessions/Models/ChatSession.h"

#include <QByteArray>

#include <optional>

// A chat file whose messages did not change is rewritten from its own bytes:
// the conversation's bytes are kept as they are and only the keys around them
// (title, flags, dates, gateway session id) are encoded again. A long chat's
// rename or recorded session id then costs a copy, not an encode.
namespace ChatSessionHeadSplice {

// `file` with the keys of `next` in place of those of `onDisk`; nothing when
// the messages differ or the file's keys around its messages are not exactly
// what the store writes for `onDisk`.
std::optional<QByteArray> apply(QByteArray file, const ChatSession &onDisk, const ChatSession &next);

} // namespace ChatSessionHeadSplice
