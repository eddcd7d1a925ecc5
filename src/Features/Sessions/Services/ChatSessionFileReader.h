#pragma once

#include "Features/Sessions/Models/ChatSession.h"

#include <QByteArray>

#include <optional>

// Reads a chat file's messages straight from its bytes, without building a
// JSON document of the whole conversation first: a long chat is then one pass
// and each message's own strings. A message in any form but the one the store
// writes (null values, unknown or repeated keys, attachments or activity) is
// read the JSON way on its own, and so are the few keys around the messages.
// Gives nothing when the file is not whole or any message does not read; the
// JSON path then reads it with its errors.
namespace ChatSessionFileReader {

std::optional<ChatSession> read(const QByteArray &bytes);

} // namespace ChatSessionFileReader
