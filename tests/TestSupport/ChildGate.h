#pragma once

#include <QString>

// A named pipe that a child process waits at (`read _ < "$gate"`) until the
// test lets it go on, so the child's work stays under way for as long as the
// test needs instead of for a guessed time.
class ChildGate
{
public:
    explicit ChildGate(QString path);
    ~ChildGate();
    ChildGate(const ChildGate &) = delete;
    ChildGate &operator=(const ChildGate &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    // Waits for the child to arrive at the gate and lets it through; false
    // when none arrived within `timeoutMs`.
    bool open(int timeoutMs = 10'000);

private:
    QString m_path;
    bool m_valid = false;
};
