/*
 * Turns the text of a plugin listing into PluginInfo records, trying JSON first and a table drawn
 * with vertical bars second. parseJSON returns none to hand over to parseTable, whereas an empty
 * list from it is a final answer. The table parser holds one row back, because a long cell may go
 * on in the lines below it. Both forms mark their plugins as installed and give them a new random
 * id, so the same plugin has another `id` after each parse and `pluginId` is the one to match on.
 */
#include "Features/Plugins/Services/PluginListParser.h"

#include "Localization/I18n.h"
#include "Platform/PhaseLog.h"
#include "Platform/TextBoundaries.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace {

const QChar cellSeparator(0x2502);

// Any status other than these two, an empty one included, counts as not enabled.
bool isEnabledStatus(const QString &status)
{
    const QString lowered = status.toLower();
    return lowered == QLatin1String("enabled") || lowered == QLatin1String("loaded");
}

PluginOrigin originFromSource(const QString &source)
{
    if (source.startsWith(QLatin1String("stock:")))
        return PluginOrigin::Bundled;
    if (source.startsWith(QLatin1String("global:")))
        return PluginOrigin::Global;
    return PluginOrigin::Unknown;
}

// ---- JSON form ----

QString jsonDocumentText(const QString &output)
{
    // Cuts away text printed around the object: `note {"plugins":[]} done` becomes
    // `{"plugins":[]}`. A stray brace in that text widens the cut and the JSON then fails to
    // parse, which leads to the table form.
    const qsizetype open = output.indexOf(QLatin1Char('{'));
    const qsizetype close = output.lastIndexOf(QLatin1Char('}'));
    if (open >= 0 && close > open)
        return output.mid(open, close - open + 1);
    return output;
}

// A key that is absent or null reads as nothing; any other type than the expected one voids the listing.
template <typename Read>
bool readOptional(const QJsonObject &object, const char *key, Read &&read)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Success without a call to `read`: the target stays empty, and the caller picks the default.
    if (value.isUndefined() || value.isNull())
        return true;
    return read(value);
}

bool readString(const QJsonObject &object, const char *key, std::optional<QString> &into)
{
    return readOptional(object, key, [&into](const QJsonValue &value) {
        if (!value.isString())
            return false;
        into = value.toString();
        return true;
    });
}

bool readStringList(const QJsonObject &object, const char *key, std::optional<QStringList> &into)
{
    return readOptional(object, key, [&into](const QJsonValue &value) {
        if (!value.isArray())
            return false;
        // Gathered aside and assigned at the end, so one element of the wrong type leaves the
        // target untouched.
        QStringList list;
        for (const QJsonValue &element : value.toArray()) {
            if (!element.isString())
                return false;
            list.append(element.toString());
        }
        into = list;
        return true;
    });
}

// An empty optional equals neither text, so a missing or unfamiliar origin falls through to the
// prefix of the source.
PluginOrigin jsonOrigin(const std::optional<QString> &origin, const QString &source)
{
    if (origin == QLatin1String("bundled"))
        return PluginOrigin::Bundled;
    if (origin == QLatin1String("global"))
        return PluginOrigin::Global;
    return originFromSource(source);
}

// The id is the one key that must be there. The others may be absent, but one of the wrong type
// drops the entry.
std::optional<PluginInfo> jsonPlugin(const QJsonValue &entry)
{
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    const QJsonValue idValue = object.value(QLatin1String("id"));
    if (!idValue.isString())
        return std::nullopt;
    std::optional<QString> name, version, source, origin, status;
    std::optional<QStringList> channelIds;
    std::optional<bool> enabled;
    const bool readable = readString(object, "name", name) && readString(object, "version", version)
                          && readString(object, "source", source) && readString(object, "origin", origin)
                          && readString(object, "status", status) && readStringList(object, "channelIds", channelIds)
                          && readOptional(object, "enabled", [&enabled](const QJsonValue &value) {
                                 if (!value.isBool())
                                     return false;
                                 enabled = value.toBool();
                                 return true;
                             });
    if (!readable)
        return std::nullopt;

    const QString id = idValue.toString();
    PluginInfo plugin;
    plugin.id = QUuid::createUuid();
    plugin.channel = nonBlankTrimmed(name.value_or(QString())).value_or(id);
    plugin.pluginId = id;
    plugin.installed = true;
    // An explicit flag beats the status: `enabled` false with status "loaded" gives false. With
    // neither of them the plugin counts as disabled.
    plugin.enabled = enabled.value_or(status && isEnabledStatus(*status));
    plugin.source = source.value_or(QString());
    plugin.version = version.value_or(QString());
    plugin.origin = jsonOrigin(origin, plugin.source);
    plugin.channelIds = channelIds.value_or(QStringList());
    return plugin;
}

std::optional<QList<PluginInfo>> parseJSON(const QString &output)
{
    const QJsonDocument document = QJsonDocument::fromJson(jsonDocumentText(output).toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue entries = document.object().value(QLatin1String("plugins"));
    if (!entries.isArray())
        return std::nullopt;
    // One entry this version cannot read costs only itself; a listing none
    // of whose entries reads is no listing, and the table is tried.
    QList<PluginInfo> plugins;
    const QJsonArray list = entries.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (std::optional<PluginInfo> plugin = jsonPlugin(list.at(i)))
            plugins.append(*plugin);
        else
            PhaseLog("Plugins").warning(QStringLiteral("plugin_list_entry_skipped"),
                                        {{QStringLiteral("entry"), QStringLiteral("plugins[%1]").arg(i)}});
    }
    // `{"plugins":[]}` passes this test and returns an empty list, so the table is not tried for
    // it.
    if (plugins.isEmpty() && !list.isEmpty())
        return std::nullopt;
    return plugins;
}

// ---- Table form ----

struct ColumnIndexes
{
    // These positions serve a table whose header has not been seen. They start at 1 because a line
    // that begins with the separator splits into an empty cell 0.
    qsizetype name = 1;
    qsizetype id = 2;
    qsizetype status = 3;
    qsizetype source = 4;
    std::optional<qsizetype> version = 5;

    // Finds the columns by their exact titles, so their order may change. Without all four
    // required titles the line is taken as data; a missing version column just leaves versions
    // blank.
    static std::optional<ColumnIndexes> fromHeaderCells(const QStringList &cells)
    {
        const qsizetype name = cells.indexOf(QLatin1String("Name"));
        const qsizetype id = cells.indexOf(QLatin1String("ID"));
        const qsizetype status = cells.indexOf(QLatin1String("Status"));
        const qsizetype source = cells.indexOf(QLatin1String("Source"));
        if (name < 0 || id < 0 || status < 0 || source < 0)
            return std::nullopt;
        const qsizetype version = cells.indexOf(QLatin1String("Version"));
        return ColumnIndexes{name, id, status, source, version < 0 ? std::nullopt : std::optional<qsizetype>(version)};
    }
};

// The row being gathered. In its initial state it has neither name nor status, which is how
// completeRow tells that there is nothing to add yet.
struct PendingRow
{
    std::optional<QString> name, id, status, source, version;
};

// A missing column and a row that is too short both read as an empty cell.
QString cellAt(const QStringList &cells, std::optional<qsizetype> index)
{
    return index && *index < cells.size() ? cells.at(*index) : QString();
}

// Without an id cell, the folder in the source serves: "stock:memo-sync/index.js" has its colon at
// 5 and its slash at 15, so the nine characters between give "memo-sync". Failing that, the name
// is used without "@orvane/".
QString pluginIdOfRow(const QString &id, const QString &source, const QString &name)
{
    if (!id.isEmpty())
        return id;
    const qsizetype colon = source.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const qsizetype slash = source.indexOf(QLatin1Char('/'), colon + 1);
        if (slash >= 0) {
            const QString folder = source.mid(colon + 1, slash - colon - 1);
            if (!folder.isEmpty())
                return folder;
        }
    }
    return QString(name).remove(QStringLiteral("@orvane/"));
}

void completeRow(const PendingRow &row, QList<PluginInfo> &plugins)
{
    if (!row.name || !row.status)
        return;
    const QString source = row.source.value_or(QString());
    PluginInfo plugin;
    plugin.id = QUuid::createUuid();
    plugin.pluginId = pluginIdOfRow(row.id.value_or(QString()), source, *row.name);
    plugin.channel = row.name->isEmpty() ? plugin.pluginId : *row.name;
    plugin.installed = true;
    plugin.enabled = isEnabledStatus(*row.status);
    plugin.source = source;
    plugin.version = row.version.value_or(QString());
    plugin.origin = originFromSource(source);
    plugins.append(plugin);
}

// Adds the wrapped part of a cell. "Memo" and "Sync" join as "Memo Sync", but after a slash or
// hyphen no space is put in, so "@orvane/" and "memo" give "@orvane/memo". Id parts are joined
// without a space. A continuation that comes before any row has no name to extend, and completeRow
// later ignores it.
void continueRow(PendingRow &row, const QString &name, const QString &id)
{
    if (!name.isEmpty() && row.name) {
        const bool joinsDirectly = row.name->endsWith(QLatin1Char('/')) || row.name->endsWith(QLatin1Char('-'));
        row.name = *row.name + (joinsDirectly ? QString() : QStringLiteral(" ")) + name;
    }
    if (!id.isEmpty())
        row.id = row.id && !row.id->isEmpty() ? *row.id + id : id;
}

QList<PluginInfo> parseTable(const QString &output)
{
    QList<PluginInfo> plugins;
    ColumnIndexes columns;
    PendingRow pending;
    for (const QString &rawLine : output.split(QLatin1Char('\n'))) {
        const QString line = trimmedOfSpacesAndTabs(rawLine);
        // Border lines and ordinary text begin with some other character and are passed over.
        if (!line.startsWith(cellSeparator))
            continue;
        QStringList cells = line.split(cellSeparator);
        for (QString &cell : cells)
            cell = trimmedOfSpacesAndTabs(cell);
        if (const std::optional<ColumnIndexes> header = ColumnIndexes::fromHeaderCells(cells)) {
            columns = *header;
            continue;
        }
        if (cells.size() <= columns.status)
            continue;
        const QString name = cellAt(cells, columns.name);
        const QString id = cellAt(cells, columns.id);
        const QString status = cellAt(cells, columns.status);
        // An empty status marks a continuation line; a new row is recognised by having one.
        if (status.isEmpty()) {
            continueRow(pending, name, id);
            continue;
        }
        // A new row proves that the one before it has ended, so that one is added before `pending`
        // is overwritten.
        completeRow(pending, plugins);
        pending = {name, id, status, cellAt(cells, columns.source), cellAt(cells, columns.version)};
    }
    // The last row has no successor to complete it.
    completeRow(pending, plugins);
    return plugins;
}

} // namespace

namespace PluginListParser {

QList<PluginInfo> parse(const std::optional<QString> &output)
{
    if (!output)
        return {};
    if (std::optional<QList<PluginInfo>> listed = parseJSON(*output))
        return *listed;
    return parseTable(*output);
}

// Enabled plugins come first, then names in the order of the current locale, ignoring case. parse
// itself keeps the order of the listing, and equal names keep it here too because the sort is
// stable.
QList<PluginInfo> sortedForDisplay(QList<PluginInfo> plugins)
{
    QCollator collator(I18n::currentLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(plugins.begin(), plugins.end(), [&collator](const PluginInfo &a, const PluginInfo &b) {
        if (a.enabled != b.enabled)
            return a.enabled;
        return collator.compare(a.channel, b.channel) < 0;
    });
    return plugins;
}

} // namespace PluginListParser
