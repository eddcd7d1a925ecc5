/*
 * Reads and writes the record of a recommended-install run as a JSON object whose list keys
 * contain the kind. Reading is strict: a bad field discards the whole record instead of giving a
 * partial one. Writing sorts the names, so their order in memory does not affect the file. The
 * completion date is converted between Unix milliseconds and seconds since 2001 on the way in and
 * out.
 */
#include "Features/CatalogKit/Models/RecommendedInstallMarker.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// 2001-01-01 00:00:00 UTC in Unix seconds.
constexpr qint64 referenceDateUnixSeconds = 978307200;

// "attempted" and "Plugin" give "attemptedPluginNames"; the kind's capital letter is part of the
// key.
QString namesKey(const char *what, const QString &kind)
{
    return QString::fromLatin1(what) + kind + QStringLiteral("Names");
}

// One element that is not a string rejects the whole list, while an empty array is a valid empty
// list.
std::optional<QStringList> names(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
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

// QString's own comparison goes by UTF-16 units, which would put U+1F600 (first unit D83D) before
// U+FF21; comparing UCS-4 puts it after. Duplicates are kept.
QJsonArray sortedNames(QStringList names)
{
    // Code-point order, also beyond U+FFFF.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return QJsonArray::fromStringList(names);
}

} // namespace

// 2001-01-02 00:00 UTC is 978393600000 ms, so the result is 978393600 - 978307200 = 86400.
// Milliseconds become the fraction, and earlier dates come out negative.
double RecommendedInstallMarker::secondsSinceReferenceDate(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateUnixSeconds);
}

// The inverse: 86400 gives 978393600000 ms. The cast cuts off what is left below a millisecond.
QDateTime RecommendedInstallMarker::dateFromReferenceSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64((seconds + double(referenceDateUnixSeconds)) * 1000.0), Qt::UTC);
}

std::optional<RecommendedInstallMarker> RecommendedInstallMarker::read(const QString &path, const QString &kind)
{
    const AtomicJsonFile::ReadResult file = AtomicJsonFile::read(path);
    if (!file.ok() || !file.document.isObject())
        return std::nullopt;
    const QJsonObject object = file.object();
    const std::optional<qint64> version = JsonFieldReaders::integerValue(object.value(QLatin1String("version")));
    const std::optional<QStringList> attempted = names(object, namesKey("attempted", kind));
    const std::optional<QStringList> installed = names(object, namesKey("installed", kind));
    const std::optional<QStringList> failed = names(object, namesKey("failed", kind));
    const QJsonValue completedAt = object.value(QLatin1String("completedAt"));
    // A missing or null date is a valid record of an uncompleted run; a date of another type, such
    // as a string, makes the record unreadable.
    const bool completedAtReadable = completedAt.isUndefined() || completedAt.isNull() || completedAt.isDouble();
    if (!version || !attempted || !installed || !failed || !completedAtReadable)
        return std::nullopt;
    RecommendedInstallMarker marker;
    // The version is passed on unchecked here; isCompleted() compares it with the current one.
    marker.version = int(*version);
    marker.attemptedNames = *attempted;
    marker.installedNames = *installed;
    marker.failedNames = *failed;
    if (completedAt.isDouble())
        marker.completedAt = dateFromReferenceSeconds(completedAt.toDouble());
    return marker;
}

void RecommendedInstallMarker::write(const QString &path, const QString &kind) const
{
    QStringList installed = installedNames;
    installed.removeDuplicates();
    QJsonObject object{{QStringLiteral("version"), version},
                       {namesKey("attempted", kind), sortedNames(attemptedNames)},
                       {namesKey("installed", kind), sortedNames(installed)},
                       {namesKey("failed", kind), sortedNames(failedNames)}};
    // Without a date the key is left out, which read() takes as not completed.
    if (completedAt)
        object.insert(QStringLiteral("completedAt"), secondsSinceReferenceDate(*completedAt));
    AtomicJsonFile::writeBytes(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}
