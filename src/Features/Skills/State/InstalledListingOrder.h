#pragma once

#include <QObject>

// Orders the listings of the installed skills when they overlap each
// other and the commands that change it. The newest listing by start is the
// one shown. One that ran while a change ran may have caught it half done (a
// folder removed before its new copy lands), so it is not shown: the latest
// such listing runs again once no change runs, so that what waited for it
// (a change's report) comes after a list that shows the change.
class InstalledListingOrder : public QObject
{
    Q_OBJECT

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
        // A change came and went meanwhile: list again now.
        ListAgain,
        // A change still runs: list again after changesEnded.
        ListAfterChanges,
    };

    using QObject::QObject;

    Ticket listingStarted();
    Verdict listingEnded(const Ticket &ticket);
    bool isLatest(const Ticket &ticket) const { return ticket.order == m_lastStarted; }

    void changeStarted();
    // Call before the change's own listing starts.
    void changeEnded();

Q_SIGNALS:
    // The last running change ended.
    void changesEnded();

private:
    quint64 m_lastStarted = 0;
    quint64 m_lastShown = 0;
    // Changes started plus changes ended.
    quint64 m_changes = 0;
    int m_runningChanges = 0;
};
