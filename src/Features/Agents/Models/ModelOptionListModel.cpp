/*
 * Presents a list of models to a picker, with one extra entry in front. The extra entry is not
 * stored in m_options, so model row n is option n - 1, and each method that maps rows must apply
 * that shift. The value field chosen at construction decides what a model row yields as its value.
 */
#include "ModelOptionListModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

ModelOptionListModel::ModelOptionListModel(ValueField valueField, QObject *parent)
    : QAbstractListModel(parent)
    , m_valueField(valueField)
{
}

void ModelOptionListModel::setOptions(const QList<ModelOption> &options)
{
    // Taken before the update changes m_options.
    const int countBefore = modelCount();
    // Row 0 is the leading entry; the models follow it.
    KeyedRowsUpdate::apply(*this, m_options, options, [](const ModelOption &option) { return option.id; }, 1);
    if (modelCount() != countBefore)
        Q_EMIT modelCountChanged();
}

void ModelOptionListModel::setLeadingName(const QString &name)
{
    if (m_leadingName == name)
        return;
    m_leadingName = name;
    Q_EMIT leadingNameChanged();
    // Only the name of row 0 depends on this text.
    Q_EMIT dataChanged(index(0), index(0), {NameRole});
}

int ModelOptionListModel::rowCount(const QModelIndex &parent) const
{
    // An empty option list still gives one row, the leading entry.
    return parent.isValid() ? 0 : int(m_options.size()) + 1;
}

QVariant ModelOptionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (index.row() == 0) {
        switch (role) {
        case NameRole:
            return m_leadingName;
        case ValueRole:
            return QString();
        case IsDefaultRole:
            return false;
        default:
            return {};
        }
    }
    // Row 3 reads option 2. Row 0 has returned above, so the index cannot become -1.
    const ModelOption &option = m_options.at(index.row() - 1);
    switch (role) {
    case NameRole:
        return option.name;
    case ValueRole:
        return m_valueField == ValueField::Id ? option.id : option.runtimeId;
    case IsDefaultRole:
        return option.tags.contains(QStringLiteral("default"));
    default:
        return {};
    }
}

QHash<int, QByteArray> ModelOptionListModel::roleNames() const
{
    return {{NameRole, "name"}, {ValueRole, "value"}, {IsDefaultRole, "isDefault"}};
}

bool ModelOptionListModel::isDefaultAt(int row) const
{
    // The range tests come first and protect the access: with two options, rows 1 and 2 are looked
    // up, while 0, 3 and negative rows give false.
    return row > 0 && row <= m_options.size() && m_options.at(row - 1).tags.contains(QStringLiteral("default"));
}
