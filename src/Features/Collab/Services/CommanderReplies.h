#pragma once

#include <QString>

#include <optional>

// Reading what a commander turn printed: the core's noise lines dropped, and
// the JSON text found inside the reply.
namespace CommanderReplies {

// The output without the core's diagnostic lines; the raw output when that
// leaves nothing (none stays none).
std::optional<QString> cleaned(const std::optional<QString> &output);
// The cleaned output trimmed, or the empty text for no output.
QString replyText(const std::optional<QString> &output);

// The JSON text of a reply: the body of a ```json fence; else of the first
// fence when it opens with "{" or "["; else the span from the first "{" to
// the last "}" when that parses. None when there is none.
std::optional<QString> extractJSON(const std::optional<QString> &text);

} // namespace CommanderReplies
