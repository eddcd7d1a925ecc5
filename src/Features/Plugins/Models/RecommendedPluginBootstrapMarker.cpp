#include "Features/Plugins/Models/RecommendedPluginBootstrapMarker.h"

#include "Features/Plugins/Models/ManifestJsonReader.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr qint64 referenceDateUnixSeconds = 978307200;

QJsonArray arrayOf(QStringList names)
{
    names.sort();
    return QJsonArray::fromStringList(names);
}

} // namespace

QString RecommendedPluginBootstrapMarker::filePath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("quorvax-recommended-plugins-bootstrap.json"));
}

double RecommendedPluginBootstrapMarker::secondsSinceReferenceDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateUnixSeconds);
}

QDateTime RecommendedPluginBootstrapMarker::dateFromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((seconds + double(referenceDateUnixSeconds)) * 1000.0), Qt::UTC);
}

std::optional<RecommendedPluginBootstrapMarker> RecommendedPluginBootstrapMarker::read(const QString &path)
{
    const std::optional<QJsonObject> object = ManifestJsonReader::readObjectFile(path);
    if (!object)
        return std::nullopt;
    ManifestJsonReader reader(*object);
    const std::optional<qint64> version = reader.integer("version");
    const std::optional<QStringList> attempted = reader.stringList("attemptedPluginNames");
    const std::optional<QStringList> installed = reader.stringList("installedPluginNames");
    const std::optional<QStringList> failed = reader.stringList("failedPluginNames");
    const QJsonValue completedAt = object->value(QLatin1String("completedAt"));
    const bool completedAtReadable = completedAt.isUndefined() || completedAt.isNull() || completedAt.isDouble();
    if (!reader.isUsable() || !version || !attempted || !installed || !failed || !completedAtReadable)
        return std::nullopt;
    RecommendedPluginBootstrapMarker marker;
    marker.version = int(*version);
    marker.attemptedPluginNames = *attempted;
    marker.installedPluginNames = *installed;
    marker.failedPluginNames = *failed;
    if (completedAt.isDouble())
        marker.completedAt = dateFromReferenceSeconds(completedAt.toDouble());
    return marker;
}

void RecommendedPluginBootstrapMarker::write(const QString &path) const
{
    QStringList installed = installedPluginNames;
    installed.removeDuplicates();
    QJsonObject object{{QStringLiteral("version"), version},
                       {QStringLiteral("attemptedPluginNames"), arrayOf(attemptedPluginNames)},
                       {QStringLiteral("installedPluginNames"), arrayOf(installed)},
                       {QStringLiteral("failedPluginNames"), arrayOf(failedPluginNames)}};
    if (completedAt)
        object.insert(QStringLiteral("completedAt"), secondsSinceReferenceDate(*completedAt));
    AtomicJsonFile::writeBytes(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
