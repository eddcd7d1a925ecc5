/*
 * Renders the outcome as one log word, with the count only for the two kinds that carry one:
 * Deferred with 3 gives "deferred(activeCount: 3)".
 */
#include "SessionIsolationBootstrapOutcome.h"

QString SessionIsolationBootstrapOutcome::logText() const
{
    switch (kind) {
    case Kind::Deferred:
        return QStringLiteral("deferred(activeCount: %1)").arg(activeCount);
    case Kind::Coalesced:
        return QStringLiteral("coalesced(activeCount: %1)").arg(activeCount);
    case Kind::AlreadyCorrect:
        return QStringLiteral("alreadyCorrect");
    case Kind::WroteConfigOnly:
        return QStringLiteral("wroteConfigOnly");
    case Kind::Scheduled:
        return QStringLiteral("scheduled");
    case Kind::WriteFailed:
        return QStringLiteral("writeFailed");
    case Kind::ConfigUnreadable:
        return QStringLiteral("configUnreadable");
    }
    // Without a default label, compilers can warn when a new kind lacks a case.
    return {};
}
