#pragma once

#include "Features/Chat/Composer/ComposerModelRules.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The options of the agent's model picker for a QML combo box: a title to
// show and the value a pick writes (empty for the default model).
class ModelPickerOptionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Filled by the panel that places the picker")

public:
    enum Role { TitleRole = Qt::UserRole + 1, ValueRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows follow the option's value.
    void setOptions(const QList<ComposerModelRules::PickerOption> &options);
    const QList<ComposerModelRules::PickerOption> &options() const { return m_options; }

    // The row whose value this is, or -1.
    Q_INVOKABLE int indexOfValue(const QString &value) const;
    Q_INVOKABLE QString valueAt(int row) const;

private:
    friend class KeyedRowsUpdate;

    QList<ComposerModelRules::PickerOption> m_options;
};
