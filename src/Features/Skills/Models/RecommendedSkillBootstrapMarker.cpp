/*
 * Reads and writes the JSON file that records the last recommended-skill run. Reading is strict: a
 * required field that is wrong gives no marker at all rather than a half-filled one. Writing sorts
 * the name lists, so their order in memory does not show in the file. The completion date is
 * shifted between the Unix epoch and 2001 in both directions by the same constant.
 */
#include "Features/Skills/Models/RecommendedSkillBootstrapMarker.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr qint64 skillMarkerReferenceUnixSeconds = 978307200;

// One element that is not a string voids the whole list, so a partly readable array cannot pass
// for a shorter one. An empty array is a valid empty list.
std::optional<QStringList> markerNames(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        names.append(element.toString());
    }
    return names;
}

// Takes the list by value because it sorts in place. Comparing UTF-16 units would put U+1F600,
// stored as D83D DE00, before U+FF5E; comparing UCS-4 values puts it after.
QJsonArray sortedNames(QStringList names)
{
    // Code-point order, also beyond U+FFFF.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return QJsonArray::fromStringList(names);
}

} // namespace

QString RecommendedSkillBootstrapMarker::filePath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("quorvax-recommended-skills-bootstrap.json"));
}

std::optional<RecommendedSkillBootstrapMarker> RecommendedSkillBootstrapMarker::read(const QString &path)
{
    const AtomicJsonFile::ReadResult file = AtomicJsonFile::read(path);
    if (!file.ok() || !file.document.isObject())
        return std::nullopt;
    const QJsonObject object = file.object();
    const std::optional<qint64> version = JsonFieldReaders::integerValue(object.value(QLatin1String("version")));
    const auto attempted = markerNames(object, "attemptedSkillNames");
    const auto installed = markerNames(object, "installedSkillNames");
    const auto failed = markerNames(object, "failedSkillNames");
    const QJsonValue completedAt = object.value(QLatin1String("completedAt"));
    // completedAt may be left out, which makes an uncompleted marker, but null or a string is
    // rejected like any other wrong type.
    if (!version || !attempted || !installed || !failed || !(completedAt.isUndefined() || completedAt.isDouble()))
        return std::nullopt;
    RecommendedSkillBootstrapMarker marker;
    marker.version = int(*version);
    marker.attemptedSkillNames = *attempted;
    marker.installedSkillNames = *installed;
    marker.failedSkillNames = *failed;
    if (completedAt.isDouble()) {
        // A stored 0.5 becomes 978307200.5 Unix seconds, then 978307200500 milliseconds, half a
        // second into 2001 UTC.
        const double unixSeconds = completedAt.toDouble() + double(skillMarkerReferenceUnixSeconds);
        marker.completedAt = QDateTime::fromMSecsSinceEpoch(qint64(unixSeconds * 1000.0), Qt::UTC);
    }
    return marker;
}

void RecommendedSkillBootstrapMarker::write(const QString &path) const
{
    // A copy, because write is const; the attempted and failed lists keep their duplicates.
    QStringList installed = installedSkillNames;
    installed.removeDuplicates();
    QJsonObject object{{QStringLiteral("version"), version},
                       {QStringLiteral("attemptedSkillNames"), sortedNames(attemptedSkillNames)},
                       {QStringLiteral("installedSkillNames"), sortedNames(installed)},
                       {QStringLiteral("failedSkillNames"), sortedNames(failedSkillNames)}};
    if (completedAt) {
        object.insert(QStringLiteral("completedAt"),
                      double(completedAt->toMSecsSinceEpoch()) / 1000.0 - double(skillMarkerReferenceUnixSeconds));
    }
    AtomicJsonFile::writeBytes(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
