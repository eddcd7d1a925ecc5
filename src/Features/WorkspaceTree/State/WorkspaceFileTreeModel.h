#pragma once

#include "Features/WorkspaceTree/Models/DepthItem.h"
#include "Features/WorkspaceTree/State/WorkspaceFileTreeMarks.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The visible lines of a workspace tree, keyed by path: entries, the line
// being renamed and the new-item field.
class WorkspaceFileTreeModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its WorkspaceFileTree")

public:
    enum class RowKind { Entry, Rename, NewItem };
    Q_ENUM(RowKind)

    enum Role {
        KindRole = Qt::UserRole + 1,
        NameRole,
        PathRole,
        IsDirectoryRole,
        DepthRole,
        IsExpandedRole,
        IsSelectedRole,
        IsDirtyRole,
        RelativePathRole,
        IconNameRole,
    };

    explicit WorkspaceFileTreeModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<DepthItem> &rows() const { return m_source; }
    void setRows(const QList<DepthItem> &rows);
    void setMarks(const WorkspaceFileTreeMarks &marks);
    // The row of a path, -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString &path) const;

private:
    friend class KeyedRowsUpdate;

    // A line's kind is part of its key, so a row turning into the rename
    // field gets a delegate of its kind.
    struct Line
    {
        DepthItem row;
        RowKind kind = RowKind::Entry;

        bool operator==(const Line &) const = default;
    };

    void applyLines();
    RowKind kindOf(const DepthItem &row) const;
    QString relativePathOf(const FileItem &item) const;

    QList<DepthItem> m_source;
    QList<Line> m_rows;
    WorkspaceFileTreeMarks m_marks;
};
