#pragma once

#include <QtGlobal>

// Orders the listings of what the core has installed when they overlap each
// other and the commands that change it. The newest listing by start is the
// one shown. One that ran while a change ran may have caught it half done (a
// folder removed before its new copy lands), so it is set aside and a listing
// after the change is owed instead.
class InstalledListingOrder
{
public:
    struct Ticket
    {
        quint64 order = 0;
        quint64 changes = 0;
    };

    enum class Verdict {
        // The newest result yet, taken while nothing changed.
        Show,
        // A newer listing was shown, or is still out and decides for itself.
        Superseded,
        // A change came and went meanwhile and no listing follows it: list again now.
        ListAgain,
        // A change still runs; its end lists again.
        Owed,
    };

    Ticket listingStarted();
    Verdict listingEnded(const Ticket &ticket);
    bool isLatest(const Ticket &ticket) const { return ticket.order == m_lastStarted; }

    void changeStarted();
    // Whether a listing set aside while it ran is owed; owed once, so only
    // this caller lists for it.
    bool changeEnded();

private:
    quint64 m_lastStarted = 0;
    quint64 m_lastShown = 0;
    // Changes started plus changes ended.
    quint64 m_changes = 0;
    int m_runningChanges = 0;
    bool m_owed = false;
};
