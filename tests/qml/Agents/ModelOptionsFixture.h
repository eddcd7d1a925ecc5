#pragma once

#include "Features/Agents/Models/ModelOptionListModel.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A model picker's entries for view tests: one model per id, named after it
// and valued by its runtime id "runtime/<id>".
class ModelOptionsFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ModelOptionListModel *models READ models CONSTANT)
    Q_PROPERTY(QStringList ids READ ids WRITE setIds NOTIFY idsChanged)

public:
    explicit ModelOptionsFixture(QObject *parent = nullptr);

    ModelOptionListModel *models() const { return m_models; }
    QStringList ids() const { return m_ids; }
    void setIds(const QStringList &ids);

Q_SIGNALS:
    void idsChanged();

private:
    ModelOptionListModel *m_models;
    QStringList m_ids;
};
