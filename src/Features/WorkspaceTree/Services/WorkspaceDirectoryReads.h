#pragma once

#include <QHash>
#include <QList>
#include <QString>

// A folder's entries as one directory read gives them. While a `Scope` lives
// on a thread, each folder is read once there: the outputs filter's probe and
// the listing of an open folder then share the read.
class WorkspaceDirectoryReads
{
public:
    struct Entry
    {
        QString name;
        // After following symbolic links; a broken link is neither.
        bool isDirectory = false;
        bool exists = false;
    };

    class Scope
    {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        QHash<QString, QList<Entry>> m_reads;
        Scope *m_outer;
        friend class WorkspaceDirectoryReads;
    };

    // Every entry but . and .., hidden and system ones included; an
    // unreadable folder has none.
    static QList<Entry> read(const QString &folder);
};
