#include "NodeVersion.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QList<NodeVersion>> NodeVersion::decodeIndex(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return std::nullopt;
    QList<NodeVersion> versions;
    for (const QJsonValue &entry : document.array()) {
        const QJsonValue version = entry.toObject().value(QStringLiteral("version"));
        const QJsonValue lts = entry.toObject().value(QStringLiteral("lts"));
        // The index writes false for a current release and the line's name for an LTS one.
        if (!version.isString() || !(lts.isBool() || lts.isString()))
            return std::nullopt;
        versions.append({version.toString(), lts.isString() || lts.toBool()});
    }
    return versions;
}
