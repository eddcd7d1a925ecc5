/*
 * Judges each finished listing by counters: one orders listings by their start, another reveals
 * changes that began or ended in the meantime.
 */
#include "Features/Skills/State/InstalledListingOrder.h"

InstalledListingOrder::Ticket InstalledListingOrder::listingStarted()
{
    return {++m_lastStarted, m_changes};
}

InstalledListingOrder::Verdict InstalledListingOrder::listingEnded(const Ticket &ticket)
{
    if (ticket.order <= m_lastShown)
        return Verdict::Superseded;
    if (ticket.changes == m_changes && m_runningChanges == 0) {
        m_lastShown = ticket.order;
        return Verdict::Show;
    }
    if (!isLatest(ticket))
        return Verdict::Superseded;
    return m_runningChanges > 0 ? Verdict::ListAfterChanges : Verdict::ListAgain;
}

void InstalledListingOrder::changeStarted()
{
    ++m_changes;
    ++m_runningChanges;
}

void InstalledListingOrder::changeEnded()
{
    // Ends count too, so a listing begun during a change is not shown when it finishes after it.
    ++m_changes;
    if (--m_runningChanges == 0)
        Q_EMIT changesEnded();
}
