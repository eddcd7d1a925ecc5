/*
 * Hands each listing a ticket when it starts and, when it ends, judges that ticket against what
 * was shown and changed since.
 */
#include "Features/CatalogKit/State/InstalledListingOrder.h"

InstalledListingOrder::Ticket InstalledListingOrder::listingStarted()
{
    return {++m_lastStarted, m_changes};
}

InstalledListingOrder::Verdict InstalledListingOrder::listingEnded(const Ticket &ticket)
{
    if (ticket.order <= m_lastShown)
        return Verdict::Superseded;
    // Starts and ends both count, so equal counts rule out a change within the listing; the
    // running count rules out one spanning it.
    if (ticket.changes == m_changes && m_runningChanges == 0) {
        m_lastShown = ticket.order;
        return Verdict::Show;
    }
    if (!isLatest(ticket))
        return Verdict::Superseded;
    if (m_runningChanges > 0) {
        m_owed = true;
        return Verdict::Owed;
    }
    return Verdict::ListAgain;
}

void InstalledListingOrder::changeStarted()
{
    ++m_changes;
    ++m_runningChanges;
}

bool InstalledListingOrder::changeEnded()
{
    ++m_changes;
    if (--m_runningChanges > 0)
        return false;
    const bool owed = m_owed;
    m_owed = false;
    return owed;
}
