#pragma once

#include <QString>

// How a run ends: completed with its reply text, failed or timed out with a
// notice, or cancelled.
struct ChatRunTerminalOutcome
{
    enum class Kind { completed, failed, timedOut, cancelled };

    Kind kind = Kind::cancelled;
    QString text; // reply text for completed, the notice for failed and timedOut

    static ChatRunTerminalOutcome completed(const QString &text) { return {Kind::completed, text}; }
    static ChatRunTerminalOutcome failed(const QString &notice) { return {Kind::failed, notice}; }
    static ChatRunTerminalOutcome timedOut(const QString &notice) { return {Kind::timedOut, notice}; }
    static ChatRunTerminalOutcome cancelled() { return {Kind::cancelled, {}}; }

    friend bool operator==(const ChatRunTerminalOutcome &, const ChatRunTerminalOutcome &) = default;
};
