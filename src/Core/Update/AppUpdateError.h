#pragma once

#include <QString>

// Why an interactive update check or download stopped.
struct AppUpdateError
{
    enum class Kind {
        FeedUnavailable,    // no usable feed URL
        FeedFailed,         // the feed could not be fetched
        FeedUnreadable,     // no item with a version in it
        NoDownload,         // the newest item offers no archive
        InsecureDownload,   // the archive is not on https or loopback http
        InvalidVersion,     // the version cannot name a file
        DownloadFailed,     // transfer error
        WrongLength,        // size differs from the feed's length
        MissingSignature,   // the feed gives no signature for the archive
        BadSignature,       // the signature does not match the archive
        SaveFailed,         // the Downloads folder could not take the file
    };

    Kind kind = Kind::DownloadFailed;
    QString detail;

    QString localizedDescription() const;
    bool operator==(const AppUpdateError &) const = default;
};
