#pragma once

#include <QString>

// The one source of every path the app uses. The app runs against the real
// home folder; tests point it at a temporary folder.
class HomeDirectory
{
public:
    static QString path();
    static QString filePath(const QString &relativePath);

    // ~/.orvane, where the core and the app keep their files.
    static QString orvaneDirectory();
    static QString orvaneFilePath(const QString &relativePath);

    // The user's data folder: $XDG_DATA_HOME when it is an absolute path,
    // else ~/.local/share; always below the home a test points at.
    static QString dataHome();
    // The app's own data folder (for files that are ours, not the core's).
    static QString appDataDirectory();
    // The "Quorvax" folder of the data folder: projects, their indexes and
    // image review batches.
    static QString quorvaxDataDirectory();
    // The user's cache folder: $XDG_CACHE_HOME when it is an absolute path,
    // else ~/.cache; always below the home a test points at.
    static QString cacheHome();
    // The app's own cache folder: files it can make again.
    static QString appCacheDirectory();
    // Where downloads go: the desktop's download folder (XDG_DOWNLOAD_DIR of
    // the user's folder list), else ~/Downloads.
    static QString downloadDirectory();

    static void setOverride(const QString &path);
    static void clearOverride();
};
