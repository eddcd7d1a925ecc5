/*
 * Converts the marker to a JSON object on disk and back. Reading checks the required keys before
 * it fills a marker, so callers get a whole record or none. Writing tidies copies of the lists and
 * leaves the marker itself as it was. The two date helpers convert in opposite directions and keep
 * the file's time base in one place.
 */
#include "Features/Plugins/Models/RecommendedPluginBootstrapMarker.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr qint64 referenceDateUnixSeconds = 978307200;

// The list comes in by value, so sorting it leaves the caller's order alone.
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
    // One and a half seconds past midnight on 2001-01-01 UTC is 978307201500 ms, which gives 1.5;
    // earlier dates come out negative.
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateUnixSeconds);
}

QDateTime RecommendedPluginBootstrapMarker::dateFromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((seconds + double(referenceDateUnixSeconds)) * 1000.0), Qt::UTC);
}

std::optional<RecommendedPluginBootstrapMarker> RecommendedPluginBootstrapMarker::read(const QString &path)
{
    const std::optional<QJsonObject> object = AtomicJsonFile::readObject(path);
    if (!object)
        return std::nullopt;
    using namespace JsonFieldReaders;
    const auto version = requiredInteger(*object, "version");
    const auto attempted = optionalStringList(*object, "attemptedPluginNames");
    const auto installed = optionalStringList(*object, "installedPluginNames");
    const auto failed = optionalStringList(*object, "failedPluginNames");
    const auto completedAt = optionalNumber(*object, "completedAt");
    // Two layers are checked: firstError covers values that failed to read, the inner optionals
    // show whether a list was there. completedAt may be absent, which gives a marker that reads as
    // not completed.
    if (firstError(version, attempted, installed, failed, completedAt) || !*attempted || !*installed || !*failed)
        return std::nullopt;
    RecommendedPluginBootstrapMarker marker;
    marker.version = int(*version);
    marker.attemptedPluginNames = **attempted;
    marker.installedPluginNames = **installed;
    marker.failedPluginNames = **failed;
    if (*completedAt)
        marker.completedAt = dateFromReferenceSeconds(**completedAt);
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
