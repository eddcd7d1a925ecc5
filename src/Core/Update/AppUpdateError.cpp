/*
 * Turns the kind of an update error into a translated sentence for the user. The technical detail
 * is appended for failed fetches, transfers and saves, while the other kinds ignore it even when
 * it is set.
 */
#include "Core/Update/AppUpdateError.h"

#include <QCoreApplication>

namespace {
// With the detail "timeout" the text ends in " (timeout)"; an empty detail adds no brackets.
QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
}
} // namespace

QString AppUpdateError::localizedDescription() const
{
    // The context name is part of the lookup key, so translations are found only under
    // "AppUpdateError".
    const auto tr = [](const char *text) { return QCoreApplication::translate("AppUpdateError", text); };
    switch (kind) {
    case Kind::FeedUnavailable:
        return tr("The update service address is not set or not secure.");
    case Kind::FeedFailed:
        return withDetail(tr("The update information could not be loaded."), detail);
    case Kind::FeedUnreadable:
        return tr("The update information could not be read.");
    case Kind::NoDownload:
        return tr("This update has no download for this computer.");
    case Kind::InsecureDownload:
        return tr("The update download is not served securely, so it was not fetched.");
    case Kind::InvalidVersion:
        return tr("The update's version cannot be used as a file name.");
    case Kind::DownloadFailed:
        return withDetail(tr("The update could not be downloaded."), detail);
    case Kind::WrongLength:
        return tr("The downloaded update has the wrong size and was removed.");
    case Kind::MissingSignature:
        return tr("The update is not signed, so it was not kept.");
    case Kind::BadSignature:
        return tr("The update's signature does not match, so it was removed.");
    case Kind::SaveFailed:
        return withDetail(tr("The update could not be saved in the Downloads folder."), detail);
    }
    // Reached only by a value outside the enumeration. Leaving out a `default` lets the compiler
    // warn when a new kind has no text.
    return tr("The update could not be downloaded.");
}
