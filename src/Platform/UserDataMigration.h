#pragma once

#include <QString>
#include <QStringList>

// Earlier versions kept the app's data folders below ~/.local/share whatever
// XDG_DATA_HOME said. Their files move to the data folder the app uses now,
// before anything reads or writes there.
class UserDataMigration
{
public:
    // Moves ~/.local/share/Zorvath and ~/.local/share/Quorvax to
    // HomeDirectory's folders when those are elsewhere; logs what it leaves.
    static void moveLegacyFolders();

    // Moves into `to` every entry of `from` that `to` lacks, folder by
    // folder; a file both hold stays in `from` as it was, as does anything
    // that could not be moved. Copies where a rename cannot cross file
    // systems. Returns the paths left in `from`; `from` goes once empty.
    static QStringList mergeInto(const QString &from, const QString &to);
};
