#pragma once

#include <QString>

#include <optional>

// The reply the core wrote into a chat's transcript for one turn, so a run
// that cannot be followed any more still shows what it had written.
namespace InterruptedReplyTranscript {

// The text of the last assistant message of the turn sent with
// `idempotencyKey` (after its user message and before the next one, or
// carrying the key itself), in the transcript of
// `sessionKey`; nothing when there is none, it is empty, or the transcript
// cannot be read. Reads the whole file: call it off the main thread.
std::optional<QString> partialReply(const QString &orvaneHome, const QString &sessionKey, const QString &idempotencyKey);

} // namespace InterruptedReplyTranscript
