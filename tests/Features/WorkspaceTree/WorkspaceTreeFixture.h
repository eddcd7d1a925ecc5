#pragma once

#include "Features/WorkspaceTree/State/WorkspaceFileTree.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTreeModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A temporary folder filled from a list of relative paths ("a/" is a folder),
// and the lines a tree shows of it.
class WorkspaceTreeFixture
{
public:
    explicit WorkspaceTreeFixture(const QStringList &entries = {})
    {
        for (const QString &entry : entries)
            add(entry);
    }

    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    void add(const QString &entry, const QByteArray &content = {}) const
    {
        if (entry.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path(entry));
            return;
        }
        QDir().mkpath(QFileInfo(path(entry)).path());
        QFile file(path(entry));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    QByteArray read(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }

    // Runs `change` and waits for the listing it causes.
    template <typename Change>
    static bool relisted(WorkspaceFileTree &tree, Change &&change)
    {
        QSignalSpy listed(&tree, &WorkspaceFileTree::listed);
        change();
        // A listing of a small folder may be done before the change returns.
        return !listed.isEmpty() || listed.wait(5000);
    }

    // One text per visible line: two spaces per depth level, then the name;
    // the rename line is marked "~", the new-item field "+".
    static QStringList lines(const WorkspaceFileTree &tree)
    {
        const WorkspaceFileTreeModel *rows = tree.rows();
        QStringList result;
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row);
            const auto kind = WorkspaceFileTreeModel::RowKind(index.data(WorkspaceFileTreeModel::KindRole).toInt());
            const QString indent(2 * index.data(WorkspaceFileTreeModel::DepthRole).toInt(), QLatin1Char(' '));
            const QString mark = kind == WorkspaceFileTreeModel::RowKind::NewItem ? QStringLiteral("+")
                                 : kind == WorkspaceFileTreeModel::RowKind::Rename ? QStringLiteral("~")
                                                                                   : QString();
            result.append(indent + mark
                          + (kind == WorkspaceFileTreeModel::RowKind::NewItem
                                 ? QString()
                                 : index.data(WorkspaceFileTreeModel::NameRole).toString()));
        }
        return result;
    }

private:
    QTemporaryDir m_dir;
};
