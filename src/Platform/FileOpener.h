#pragma once

#include "Platform/FileLauncher.h"

#include <QString>

#include <memory>

// Opens local files the way a user expects, through a FileLauncher: a file in
// the application the desktop assigns to it, a folder in the file manager.
// Files an agent wrote may be anything, so a file the desktop would run
// rather than show is shown in the file manager instead of opened.
class FileOpener
{
public:
    // What open() does with a path.
    enum class Action { OpenFile, OpenFolder, Reveal, Nothing };

    explicit FileOpener(std::shared_ptr<FileLauncher> launcher);

    static Action actionFor(const QString &path);
    // A desktop entry, an AppImage, an executable or a script with its run bit.
    static bool wouldRun(const QString &path);

    // False when the path is missing or the desktop refused.
    bool open(const QString &path) const;
    // Shows the file selected in the file manager; without one that answers,
    // opens its folder.
    bool reveal(const QString &path) const;

    // The app's opener, over the desktop's launcher unless one was put in.
    static FileOpener shared();
    static void setSharedLauncher(std::shared_ptr<FileLauncher> launcher);

private:
    std::shared_ptr<FileLauncher> m_launcher;
};
