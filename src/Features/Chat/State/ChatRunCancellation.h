#pragma once

#include <QObject>

#include <memory>

// The cancel flag and completion of one scheduled run operation. Operations
// check isCancelled() after each suspension; cancelling never interrupts them.
class ChatRunCancellation : public QObject
{
    Q_OBJECT

public:
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }
    void cancel();
    void markFinished();

Q_SIGNALS:
    void cancelled();
    void finished();

private:
    bool m_cancelled = false;
    bool m_finished = false;
};

using ChatRunCancellationToken = std::shared_ptr<ChatRunCancellation>;
