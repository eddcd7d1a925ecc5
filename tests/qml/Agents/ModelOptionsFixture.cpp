/*
 * Turns a list of ids into options and hands them to the list model as one set, leaving model and
 * bindings alone when the list is unchanged.
 */
#include "ModelOptionsFixture.h"

ModelOptionsFixture::ModelOptionsFixture(QObject *parent)
    : QObject(parent)
    , m_models(new ModelOptionListModel(ModelOptionListModel::ValueField::RuntimeId, this))
{
}

void ModelOptionsFixture::setIds(const QStringList &ids)
{
    if (ids == m_ids)
        return;
    m_ids = ids;
    QList<ModelOption> options;
    for (const QString &id : ids)
        options.append({id, id, {}, QStringLiteral("runtime/") + id});
    m_models->setOptions(options);
    Q_EMIT idsChanged();
}
