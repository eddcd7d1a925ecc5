/*
 * Sets two independent one-way flags and emits each one's signal only the first time.
 */
#include "Features/Chat/State/ChatRunCancellation.h"

void ChatRunCancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

void ChatRunCancellation::markFinished()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished();
}
