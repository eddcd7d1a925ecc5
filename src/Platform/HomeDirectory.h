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

    // The app's own data folder (for files that are ours, not the core's).
    static QString appDataDirectory();

    static void setOverride(const QString &path);
    static void clearOverride();
};
