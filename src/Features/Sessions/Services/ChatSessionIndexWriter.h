#pragma once

#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QByteArray>

// Writes index entries straight to bytes, without a JSON document: a save
// rewrites its agent's whole index, ten thousand chats being a few megabytes.
// The bytes are the ones the JSON form of an entry gives (sorted keys, one
// line, "/" escaped, optional keys left out).
namespace ChatSessionIndexWriter {

// Appends the entry; false, `bytes` left as it was, for a text with a lone
// surrogate, whose escape is left to the JSON writer.
bool appendEntry(QByteArray &bytes, const ChatSessionMetadata &entry);

} // namespace ChatSessionIndexWriter
