#pragma once

#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

// Reads an index file straight from its bytes into entries, without building
// a JSON document first: ten thousand chats are then one pass and an entry's
// few strings. It takes only what the store writes (an array of whole entries
// with known keys, any JSON spacing) and gives nothing for anything else,
// damaged or not, which the JSON path then reads with its per-entry errors.
namespace ChatSessionIndexReader {

std::optional<QList<ChatSessionMetadata>> read(QByteArrayView bytes);

} // namespace ChatSessionIndexReader
