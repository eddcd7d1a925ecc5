#pragma once

#include <QObject>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

// Keeps the command turns that reach it while it is shut under way until the
// test opens it, so a test can act in the middle of a turn on any machine.
class TurnGate : public QObject
{
    Q_OBJECT

public:
    // Turns that come while shut wait; opening lets the held ones go on.
    void shut() { m_shut = true; }
    void open()
    {
        m_shut = false;
        Q_EMIT opened();
    }
    // Later turns pass, the held ones keep waiting for open().
    void letNewTurnsPass() { m_shut = false; }
    // The held turns go on, later ones are held in turn.
    void releaseHeld() { Q_EMIT opened(); }
    // Turns held at the gate now.
    int held() const { return m_held; }

    QCoro::Task<> pass()
    {
        if (!m_shut)
            co_return;
        ++m_held;
        co_await qCoro(this, &TurnGate::opened);
        --m_held;
    }

Q_SIGNALS:
    void opened();

private:
    bool m_shut = false;
    int m_held = 0;
};
