#pragma once

#include <QString>

// The agent id as the create sheet takes it: lower-case letters (Ll), decimal
// digits (Nd) and "-" only, never starting or ending with "-".
namespace AgentIdText {

// The typed text lower-cased and filtered, without trimming.
QString normalizedWhileTyping(const QString &text);
// Spaces and tabs trimmed, then lower-cased and filtered.
QString sanitizedId(const QString &text);
bool isIdValid(const QString &text);

} // namespace AgentIdText
