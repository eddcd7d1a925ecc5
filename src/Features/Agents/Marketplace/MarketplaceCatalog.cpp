#include "Features/Agents/Marketplace/MarketplaceCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

MarketplaceCatalog::MarketplaceCatalog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonArray entries = document.isObject() ? document.object().value(QLatin1String("agents")).toArray()
                                                   : document.array();
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        if (!object.value(QLatin1String("id")).isString())
            continue;
        m_agents.append({object.value(QLatin1String("id")).toString(), object.value(QLatin1String("name")).toString(),
                         object.value(QLatin1String("division")).toString(),
                         object.value(QLatin1String("description")).toString()});
    }
}

MarketplaceCatalog::MarketplaceCatalog(QList<MarketplaceAgent> agents)
    : m_agents(std::move(agents))
{
}

std::optional<MarketplaceAgent> MarketplaceCatalog::agent(const QString &id) const
{
    for (const MarketplaceAgent &entry : m_agents) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}
