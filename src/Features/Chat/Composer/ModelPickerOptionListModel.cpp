/*
 * Serves picker options to views as title and value, and translates between row numbers and values
 * for selection. Rows are identified by value when setOptions replaces the list. The two lookups
 * are linear and read the current options, so a row number is only good until the next setOptions.
 */
#include "Features/Chat/Composer/ModelPickerOptionListModel.h"

#include "Shared/ListModels/KeyedRowsUpdate.h"

int ModelPickerOptionListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_options.size());
}

QVariant ModelPickerOptionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ComposerModelRules::PickerOption &option = m_options.at(index.row());
    switch (role) {
    case TitleRole:
    // The title also answers Qt's standard display role, which views ask for by default.
    case Qt::DisplayRole:
        return option.title;
    case ValueRole:
        return option.value;
    default:
        return {};
    }
}

QHash<int, QByteArray> ModelPickerOptionListModel::roleNames() const
{
    return {{TitleRole, "title"}, {ValueRole, "value"}};
}

void ModelPickerOptionListModel::setOptions(const QList<ComposerModelRules::PickerOption> &options)
{
    // With the value as identity, an option whose title alone changed is still the same option.
    KeyedRowsUpdate::apply(*this, m_options, options,
                           [](const ComposerModelRules::PickerOption &option) { return option.value; });
}

int ModelPickerOptionListModel::indexOfValue(const QString &value) const
{
    // The first match wins. An empty value finds the default option that agentPickerOptions puts
    // first.
    for (qsizetype row = 0; row < m_options.size(); ++row) {
        if (m_options.at(row).value == value)
            return int(row);
    }
    return -1;
}

QString ModelPickerOptionListModel::valueAt(int row) const
{
    // A row out of range, such as the -1 of a failed indexOfValue, gives an empty text, which is
    // also the default option's value.
    return row >= 0 && row < m_options.size() ? m_options.at(row).value : QString();
}
