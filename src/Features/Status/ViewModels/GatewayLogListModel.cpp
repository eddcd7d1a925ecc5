/*
 * Keeps the log lines as flat rows and updates them in place instead of resetting the model.
 * setLines trims, rewrites and then appends, each with its own row signals, and data reads the
 * same list, working out a line's level on each request.
 */
#include "Features/Status/ViewModels/GatewayLogListModel.h"

#include "Features/Status/Models/GatewayLogLevel.h"

GatewayLogListModel::GatewayLogListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void GatewayLogListModel::setLines(const QStringList &lines)
{
    if (m_lines == lines)
        return;
    const int oldCount = int(m_lines.size());
    const int newCount = int(lines.size());
    const int shared = std::min(oldCount, newCount);
    // Surplus rows go from the end: 5 lines replaced by 3 remove rows 3 to 4.
    if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_lines.resize(newCount);
        endRemoveRows();
    }
    // One dataChanged spans the first to the last differing row, so unchanged rows between them
    // are reported too; -1 means none differed.
    int firstChanged = -1;
    int lastChanged = -1;
    for (int row = 0; row < shared; ++row) {
        if (m_lines.at(row) == lines.at(row))
            continue;
        m_lines[row] = lines.at(row);
        firstChanged = firstChanged < 0 ? row : firstChanged;
        lastChanged = row;
    }
    if (firstChanged >= 0)
        Q_EMIT dataChanged(index(firstChanged), index(lastChanged), {TextRole, LevelRole});
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_lines.append(lines.mid(oldCount));
        endInsertRows();
    }
    Q_EMIT linesChanged();
}

int GatewayLogListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a row has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant GatewayLogListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &line = m_lines.at(index.row());
    switch (role) {
    case TextRole: return line;
    case LevelRole: return QVariant::fromValue(GatewayLogLevel::levelOf(line));
    default: return {};
    }
}

QHash<int, QByteArray> GatewayLogListModel::roleNames() const
{
    return {{TextRole, "text"}, {LevelRole, "level"}};
}
