#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>

// Splits a terminal's output into runs that go on as they are and the
// escape sequences, control sequences and shifts a screen looks at first. A
// sequence cut between two reads is held until it is whole. The bytes of a
// string (OSC, DCS and the like) pass as text, so nothing inside one is
// taken for a sequence; what the scanner cannot read passes as text too.
class TerminalSequenceScanner
{
public:
    enum class Kind { Text, Shift, Escape, ControlSequence };
    using Sink = std::function<void(Kind kind, QByteArrayView bytes)>;

    void scan(QByteArrayView input, const Sink &sink);
    void reset();

private:
    enum class State { Ground, Escape, ControlSequence, String, StringEscape };

    void holdEscape(const Sink &sink);
    void giveUp(const Sink &sink);

    State m_state = State::Ground;
    QByteArray m_held;
};
