/*
 * Compares a catalog's recommended entries with what the core lists as installed, installs the
 * missing ones in order and records the result. bootstrapIfNeeded() decides whether a run may
 * start, runOnce() does the work, and the subclass supplies the candidates and reads the listing.
 * The marker file carries the outcome to later triggers, and only one with a completion date stops
 * them. Since the object can be destroyed during an await, the code checks a QPointer before it
 * touches members again.
 */
#include "Features/CatalogKit/Services/RecommendedInstallBootstrapper.h"

#include "Features/CatalogKit/Models/RecommendedInstallMarker.h"
#include "Platform/HomeDirectory.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace {

// Strips terminal colour sequences, so ESC[32mfoo ESC[0m becomes plain text. As the last part of a
// pipe, sed also sets the exit status, hiding that of the command before it.
const QString colourFilter = QStringLiteral(" | sed 's/\\x1b\\[[0-9;]*m//g'");

} // namespace

RecommendedInstallBootstrapper::RecommendedInstallBootstrapper(QString kind, RecommendedInstallOperations operations,
                                                               QObject *parent)
    : QObject(parent)
    , m_kind(std::move(kind))
    , m_operations(std::move(operations))
{
}

QString RecommendedInstallBootstrapper::markerPath(const QString &kind)
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("quorvax-recommended-") + kind.toLower()
                                         + QStringLiteral("s-bootstrap.json"));
}

QString RecommendedInstallBootstrapper::installSentinel(const QString &kind)
{
    return QStringLiteral("__ORVANE_RECOMMENDED_") + kind.toUpper() + QStringLiteral("_INSTALL_OK__");
}

QCoro::Task<ShellResult> RecommendedInstallBootstrapper::run(QString command, double timeoutSeconds)
{
    if (!m_operations.runCommand)
        co_return ShellResult{};
    co_return co_await m_operations.runCommand(std::move(command), timeoutSeconds);
}

// Does nothing by default; a kind overrides it when an installed entry needs further work.
QCoro::Task<> RecommendedInstallBootstrapper::adopt(qsizetype, bool)
{
    co_return;
}

// Reads the file afresh at each call; a missing or unreadable marker counts as not completed.
bool RecommendedInstallBootstrapper::isCompleted() const
{
    const auto marker = RecommendedInstallMarker::read(markerPath(m_kind), m_kind);
    return marker && marker->isCompleted();
}

void RecommendedInstallBootstrapper::writeMarker(const QStringList &attempted, const QStringList &installed,
                                                 const QStringList &failed, bool completed) const
{
    RecommendedInstallMarker marker;
    marker.attemptedNames = attempted;
    marker.installedNames = installed;
    marker.failedNames = failed;
    if (completed)
        marker.completedAt = QDateTime::currentDateTimeUtc();
    marker.write(markerPath(m_kind), m_kind);
}

QCoro::Task<> RecommendedInstallBootstrapper::bootstrapIfNeeded()
{
    // Nothing is awaited between this check and setting the flag, so a second trigger on the same
    // thread cannot slip in. An operation the host left unset counts as a refusal.
    if (m_hasStarted)
        co_return;
    if (!m_operations.installApproved || !m_operations.installApproved())
        co_return;
    if (!m_operations.isGatewayRunning || !m_operations.isGatewayRunning())
        co_return;
    if (isCompleted())
        co_return;
    QPointer<RecommendedInstallBootstrapper> self(this);
    m_hasStarted = true;
    co_await runOnce();
    // Cleared after the run so that a later trigger can try again; a completed marker then stops
    // it.
    if (self)
        m_hasStarted = false;
}

QCoro::Task<> RecommendedInstallBootstrapper::runOnce()
{
    QPointer<RecommendedInstallBootstrapper> self(this);
    const std::optional<QList<Candidate>> recommended = co_await loadRecommended();
    // An unreadable catalog writes no marker, so the next trigger starts over, whereas an empty
    // one below is recorded as completed.
    if (!self || !recommended)
        co_return;
    if (recommended->isEmpty()) {
        writeMarker({}, {}, {}, true);
        co_return;
    }
    const ShellResult listing = co_await run(QStringLiteral("orvane ") + m_kind.toLower() + QStringLiteral("s list 2>&1") + colourFilter,
                                           listTimeoutSeconds);
    if (!self)
        co_return;
    const QSet<QString> keys = installedKeys(listing.output);

    QStringList attempted, installed, failed, installedDisplayNames, failedDisplayNames;
    for (qsizetype i = 0; i < recommended->size(); ++i) {
        const Candidate &candidate = recommended->at(i);
        // One matching key is enough to count the entry as installed.
        const bool isListed = std::any_of(candidate.keys.cbegin(), candidate.keys.cend(),
                                          [&keys](const QString &key) { return keys.contains(key); });
        // A skipped entry that is listed still goes on, to be recorded as installed and adopted.
        if (candidate.isSkipped && !isListed)
            continue;
        if (!isListed) {
            // `attempted` is still empty only before the first missing entry, so the start is
            // reported once per run.
            if (attempted.isEmpty() && m_operations.reportStarted)
                m_operations.reportStarted();
            attempted.append(candidate.name);
            const bool succeeded = co_await install(candidate);
            if (!self)
                co_return;
            (succeeded ? installed : failed).append(candidate.name);
            (succeeded ? installedDisplayNames : failedDisplayNames).append(candidate.displayName);
            // A failure does not end the run: the next entry is tried, but this one is not
            // adopted.
            if (!succeeded)
                continue;
        } else {
            installed.append(candidate.name);
        }
        co_await adopt(i, !isListed);
        if (!self)
            co_return;
    }

    // With A listed, B installed now and C failing, attempted is B and C, installed is A and B,
    // failed is C, and the marker gets no completion date.
    const bool everyNeededInstalled = std::all_of(recommended->cbegin(), recommended->cend(), [&](const Candidate &candidate) {
        return candidate.isSkipped || installed.contains(candidate.name);
    });
    writeMarker(attempted, installed, failed, failed.isEmpty() && everyNeededInstalled);
    installedDisplayNames.removeDuplicates();
    failedDisplayNames.removeDuplicates();
    if (!attempted.isEmpty() && m_operations.reportOutcome)
        m_operations.reportOutcome(installedDisplayNames, failedDisplayNames);
}

// Taking a reference works because runOnce() keeps the list in its own frame while it awaits this
// call.
QCoro::Task<bool> RecommendedInstallBootstrapper::install(const Candidate &candidate)
{
    // Counts as a failure, so an unlisted entry without a command keeps the run uncompleted unless
    // it is skipped.
    if (!candidate.installCommand)
        co_return false;
    const QString sentinel = installSentinel(m_kind);
    // The echo runs only if the install command succeeded. Success is read from the sentinel in
    // the output because the filter's exit status replaces the command's.
    const ShellResult result = co_await run(QStringLiteral("(") + *candidate.installCommand + QStringLiteral(" 2>&1 && echo ")
                                                + sentinel + QStringLiteral(")") + colourFilter,
                                            installTimeoutSeconds);
    co_return result.output && result.output->contains(sentinel);
}
