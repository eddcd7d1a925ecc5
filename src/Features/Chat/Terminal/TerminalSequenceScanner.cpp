/*
 * Cuts terminal output into pieces for the sink and carries its state from one read to the next.
 * Plain text and strings go out as slices of the input, while a possible sequence is collected
 * byte by byte in `m_held` until its final byte arrives or it is given up. Pieces reach the sink
 * in input order, so the pending text run has to be sent before an escape or shift is handled.
 */
#include "TerminalSequenceScanner.h"

namespace {

constexpr char escape = 0x1b;
constexpr char shiftOut = 0x0e;
constexpr char shiftIn = 0x0f;
constexpr char bell = 0x07;
// Longer sequences are no sequence a terminal knows: they pass as text.
constexpr qsizetype longestSequence = 256;

bool isIntermediate(char c)
{
    return c >= 0x20 && c <= 0x2f;
}

bool isFinal(char c)
{
    return c >= 0x30 && c <= 0x7e;
}

bool startsString(char c)
{
    return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X';
}

} // namespace

void TerminalSequenceScanner::reset()
{
    m_state = State::Ground;
    m_held.clear();
}

// An escape inside a sequence starts a new one, as in the terminal's parser.
void TerminalSequenceScanner::holdEscape(const Sink &sink)
{
    if (!m_held.isEmpty())
        sink(Kind::Text, m_held);
    m_held = QByteArray(1, escape);
    m_state = State::Escape;
}

void TerminalSequenceScanner::giveUp(const Sink &sink)
{
    sink(Kind::Text, m_held);
    m_held.clear();
    m_state = State::Ground;
}

void TerminalSequenceScanner::scan(QByteArrayView input, const Sink &sink)
{
    qsizetype runStart = 0;
    const auto endRun = [&](qsizetype end) {
        if (end > runStart)
            sink(Kind::Text, input.sliced(runStart, end - runStart));
    };
    for (qsizetype at = 0; at < input.size(); ++at) {
        const char c = input[at];
        switch (m_state) {
        case State::Ground:
            if (c == escape) {
                endRun(at);
                holdEscape(sink);
                runStart = at + 1;
            } else if (c == shiftOut || c == shiftIn) {
                endRun(at);
                sink(Kind::Shift, input.sliced(at, 1));
                runStart = at + 1;
            }
            break;
        case State::String:
            if (c == bell)
                m_state = State::Ground;
            else if (c == escape)
                m_state = State::StringEscape;
            break;
        case State::StringEscape:
            // ESC and a backslash close the string; a second ESC may still be the start of that
            // pair, and other bytes lead back into the string.
            m_state = c == escape ? State::StringEscape : c == '\\' ? State::Ground : State::String;
            break;
        case State::Escape:
        case State::ControlSequence:
            runStart = at + 1;
            if (c == escape) {
                holdEscape(sink);
                break;
            }
            m_held += c;
            if (m_state == State::Escape && c == '[') {
                m_state = State::ControlSequence;
            } else if (m_state == State::Escape && m_held.size() == 2 && startsString(c)) {
                giveUp(sink);
                m_state = State::String;
            } else if (m_state == State::ControlSequence ? (c >= 0x40 && c <= 0x7e) : isFinal(c)) {
                sink(m_state == State::Escape ? Kind::Escape : Kind::ControlSequence, m_held);
                m_held.clear();
                m_state = State::Ground;
            } else if (!(isIntermediate(c) || (m_state == State::ControlSequence && c >= 0x30 && c <= 0x3f))
                       || m_held.size() > longestSequence) {
                giveUp(sink);
            }
            break;
        }
    }
    // An unfinished sequence waits in `m_held`; other input left over goes out now.
    if (m_state != State::Escape && m_state != State::ControlSequence)
        endRun(input.size());
}
