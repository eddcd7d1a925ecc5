#pragma once

#include <QList>
#include <QUrl>

// What the desktop does with local files. The app uses the desktop's own
// (DesktopFileLauncher); tests put in one that records, so no test starts a
// program.
class FileLauncher
{
public:
    virtual ~FileLauncher() = default;

    // Opens the URL in the application the desktop assigns to it; a folder
    // opens in the file manager.
    virtual bool openUrl(const QUrl &url) = 0;
    // Asks the file manager to show these files selected in their folders;
    // false when no file manager answered.
    virtual bool showItems(const QList<QUrl> &files) = 0;
};
