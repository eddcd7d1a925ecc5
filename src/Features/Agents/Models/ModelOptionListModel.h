#pragma once

#include "Shared/Models/ModelOption.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The entries of a model picker: first the leading entry valued "" (the
// core's default model), then one per model, valued by its id or its runtime id.
class ModelOptionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the owner of a model list")
    Q_PROPERTY(QString leadingName READ leadingName WRITE setLeadingName NOTIFY leadingNameChanged)
    Q_PROPERTY(int modelCount READ modelCount NOTIFY modelCountChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, ValueRole, IsDefaultRole };
    enum class ValueField { Id, RuntimeId };

    explicit ModelOptionListModel(ValueField valueField, QObject *parent = nullptr);

    void setOptions(const QList<ModelOption> &options);
    QString leadingName() const { return m_leadingName; }
    void setLeadingName(const QString &name);
    int modelCount() const { return int(m_options.size()); }
    // Whether the entry at a row is a model tagged exactly "default".
    Q_INVOKABLE bool isDefaultAt(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void leadingNameChanged();
    void modelCountChanged();

private:
    friend class KeyedRowsUpdate;

    ValueField m_valueField;
    QString m_leadingName;
    QList<ModelOption> m_options;
};
