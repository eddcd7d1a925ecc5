#pragma once

#include <QString>

// How the session-isolation bootstrap ended.
struct SessionIsolationBootstrapOutcome
{
    enum class Kind {
        Deferred,         // the gateway will restart once its active work drains
        Coalesced,        // a restart was already pending
        AlreadyCorrect,   // nothing to write
        WroteConfigOnly,  // written, no accepted safe restart followed
        Scheduled,        // written, restarted and verified
        WriteFailed,      // the settings could not be written; nothing restarted
        ConfigUnreadable, // the file exists but is not a JSON object; left alone
    };

    Kind kind = Kind::AlreadyCorrect;
    qint64 activeCount = 0; // for Deferred and Coalesced

    static SessionIsolationBootstrapOutcome of(Kind kind, qint64 activeCount = 0) { return {kind, activeCount}; }

    QString logText() const;

    bool operator==(const SessionIsolationBootstrapOutcome &) const = default;
};
