/*
 * Removes plugin install records whose folder is gone from the JSON text kept in the core's SQLite
 * state. Every statement runs in its own sqlite3 child process through sqliteOutput, and
 * sqliteText adds the rule that blank output means none. dropMissingPluginInstallRecords picks a
 * row, parses and filters its records, and writes the rest back to that same row.
 */
#include "OrvaneUpgradeReadiness.h"

#include "UpgradeFiles.h"

#include "Platform/StrictUtf8.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>

namespace OrvaneUpgradeReadiness {

namespace {

constexpr int sqliteTimeoutMs = 120'000;

// The first row's rowid, so the update touches only the row that was read.
std::optional<qint64> firstIndexRowId(const QString &database)
{
    const std::optional<QString> text =
        sqliteText(database, QStringLiteral("SELECT rowid FROM installed_plugin_index LIMIT 1;"));
    bool ok = false;
    const qint64 rowId = text ? text->toLongLong(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return rowId;
}

} // namespace

// Blocks the calling thread, for up to two minutes once the tool has started. A failed start, a
// timeout, a crash and a non-zero exit code all give none; error output is discarded, so the cause
// is not known to the caller.
std::optional<QString> sqliteOutput(const QString &database, const QString &sql)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-noheader"), QStringLiteral("-batch"), database, sql});
    if (!process.waitForStarted())
        return std::nullopt;
    // QProcess drains the pipe while it waits, so a large result cannot stall the child.
    if (!process.waitForFinished(sqliteTimeoutMs)) {
        process.kill();
        // Waits for the killed child to end before the QProcess object is destroyed.
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return strictUtf8(process.readAllStandardOutput());
}

std::optional<QString> sqliteText(const QString &database, const QString &sql)
{
    const std::optional<QString> output = sqliteOutput(database, sql);
    if (!output || output->trimmed().isEmpty())
        return std::nullopt;
    return output->trimmed();
}

// Drops a record only if it is an object with a non-empty string `installPath` that pathExists
// denies; anything else is kept unchanged. With {"a": {"installPath": "/gone"}, "b": {}} and /gone
// absent, `a` is dropped and `b` stays.
InstallRecordFilterResult dropMissingInstallRecords(const QJsonObject &records,
                                                    const std::function<bool(const QString &)> &pathExists)
{
    InstallRecordFilterResult result;
    for (auto it = records.begin(); it != records.end(); ++it) {
        const QJsonValue installPath = it.value().toObject().value(QStringLiteral("installPath"));
        const bool missing = it.value().isObject() && installPath.isString() && !installPath.toString().isEmpty()
            && !pathExists(installPath.toString());
        if (missing)
            result.dropped.append(it.key());
        else
            result.records.insert(it.key(), it.value());
    }
    std::sort(result.dropped.begin(), result.dropped.end());
    return result;
}

QStringList dropMissingPluginInstallRecords(const QString &homeDir)
{
    const QString database = QDir(homeDir).filePath(QStringLiteral(".orvane/state/orvane.sqlite"));
    if (!UpgradeFiles::itemExists(database))
        return {};
    const std::optional<qint64> rowId = firstIndexRowId(database);
    if (!rowId)
        return {};
    const std::optional<QString> text = sqliteText(
        database, QStringLiteral("SELECT install_records_json FROM installed_plugin_index WHERE rowid = %1;").arg(*rowId));
    // A failed query becomes empty text, which does not parse to an object, so it ends here like
    // damaged JSON and nothing is written.
    const QJsonDocument document = QJsonDocument::fromJson(text.value_or(QString()).toUtf8());
    if (!document.isObject())
        return {};
    const InstallRecordFilterResult filtered = dropMissingInstallRecords(document.object(), UpgradeFiles::itemExists);
    if (filtered.dropped.isEmpty())
        return {};
    QString literal = QString::fromUtf8(QJsonDocument(filtered.records).toJson(QJsonDocument::Compact));
    // A single quote would end the SQL string literal, so it is doubled: `it's` becomes `it''s`.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString update = QStringLiteral("UPDATE installed_plugin_index SET install_records_json = '") + literal
        + QStringLiteral("' WHERE rowid = ") + QString::number(*rowId) + QLatin1Char(';');
    // An UPDATE prints nothing, and sqliteText would turn that into none, hence sqliteOutput. The
    // dropped keys are returned only after the write succeeded.
    if (!sqliteOutput(database, update))
        return {};
    return filtered.dropped;
}

} // namespace OrvaneUpgradeReadiness
