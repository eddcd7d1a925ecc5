#pragma once

#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Services/ClosingPrompts.h"

#include <QList>
#include <QString>
#include <QStringList>

// The products of a finished collaboration gathered into its "deliverables"
// folder, one sub-folder per completed sub-task, and what the commander is
// told to write its README from.
namespace Deliverables {

inline constexpr int readmeSummaryCharacters = 1000;
inline constexpr int readmeResultCharacters = 500;
inline constexpr int readmeContextCharacters = 1000;

struct Entry
{
    QString taskTitle;
    // "task-<id>-<short title>"
    QString subDir;
    // The names that were copied.
    QStringList files;

    friend bool operator==(const Entry &, const Entry &) = default;
};

QString subDirName(const CollabSubTask &task);
// Copies the visible products of every completed sub-task. A name is listed
// only when its copy succeeded; a symbolic link is copied as a link, never
// as what it points at.
QList<Entry> gather(const CollabSession &session, const QString &deliverablesDir,
                    const ClosingPrompts::TaskFolderOf &taskFolder);
// The chat message naming the folder and every copied file.
QString message(const QString &deliverablesDir, const QList<Entry> &entries);
// "deliverables/", the sub-folders with their files as a tree, "└── README.md".
QStringList tree(const QList<Entry> &entries);
QString readmePrompt(const CollabSession &session, const QList<Entry> &entries,
                     const ClosingPrompts::TaskFolderOf &taskFolder);

} // namespace Deliverables
