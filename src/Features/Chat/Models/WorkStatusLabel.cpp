/*
 * Chooses the status text and symbol for a run and formats working time. An empty label from
 * forRun hands over to durationText, which picks its wording from which of the two dates are valid
 * and builds on wholeSeconds and localizedDuration.
 */
#include "Features/Chat/Models/WorkStatusLabel.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The context string is part of the translation lookup key, so it must match the one in the
// translation files.
QString translated(const char *text)
{
    return QCoreApplication::translate("WorkStatusHeader", text);
}

} // namespace

WorkStatusLabel WorkStatusLabel::forRun(std::optional<ChatRunPhase::Case> phase, bool cancellationRequested,
                                        qint64 attempt, qint64 maxAttempts)
{
    using Case = ChatRunPhase::Case;
    if (!phase)
        return {};
    // Tested before the phase, so a cancelled run that is reconnecting shows "Cancelling". Without
    // a phase the request is ignored.
    if (cancellationRequested)
        return {translated("Cancelling"), QStringLiteral("xmark.circle")};
    switch (*phase) {
    case Case::reconnecting:
        return {translated("Reconnecting (%1/%2)").arg(attempt).arg(maxAttempts), QStringLiteral("wifi.exclamationmark")};
    case Case::recoveryUnavailable:
        return {translated("Response recovery unavailable"),
                QStringLiteral("exclamationmark.arrow.triangle.2.circlepath")};
    case Case::connectionLost: return {translated("Connection lost"), QStringLiteral("wifi.slash")};
    case Case::connecting: return {translated("Connecting"), QStringLiteral("network")};
    case Case::reconciling: return {translated("Restoring response"), QStringLiteral("arrow.triangle.2.circlepath")};
    // Phases not listed above need no notice and leave the duration showing.
    default: return {};
    }
}

bool WorkStatusLabel::offersRetry(std::optional<ChatRunPhase::Case> phase)
{
    // An empty optional equals neither value, so no run means no retry.
    return phase == ChatRunPhase::Case::connectionLost || phase == ChatRunPhase::Case::recoveryUnavailable;
}

QString WorkStatusLabel::localizedDuration(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    if (s < 60)
        return translated("%1s").arg(s);
    // 3723 seconds gives "62m 3s".
    return translated("%1m %2s").arg(s / 60).arg(s % 60);
}

qint64 WorkStatusLabel::wholeSeconds(const QDateTime &start, const QDateTime &end)
{
    // Integer division truncates toward zero, so 59.9 s is 59 s.
    return std::max<qint64>(start.msecsTo(end) / 1000, 0);
}

bool WorkStatusLabel::countsLiveTime(std::optional<ChatRunPhase::Case> phase, bool isStreamingDraft,
                                     const QDateTime &start, const QDateTime &end)
{
    return (phase.has_value() || isStreamingDraft) && start.isValid() && !end.isValid();
}

QString WorkStatusLabel::durationText(const QDateTime &start, const QDateTime &end, const QDateTime &now)
{
    // Without a valid start nothing can be measured, so even a valid end is ignored.
    if (!start.isValid())
        return translated("Working");
    if (!end.isValid())
        return translated("Working for %1").arg(localizedDuration(wholeSeconds(start, now)));
    return translated("Worked for %1").arg(localizedDuration(wholeSeconds(start, end)));
}
