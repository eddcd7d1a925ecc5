/*
 * Reads and writes the registry as one JSON document, decoding it entry by entry. load() returns
 * what decodes, logs the entries that fail and moves a file it cannot use aside. save() goes back
 * to the file instead of relying on an earlier load(): it first copies a file with undecodable
 * entries aside, then lays the snapshot over the stored objects and writes the result. The store
 * keeps only the path, so what its methods share is the file itself.
 */
#include "Features/Workspace/ProjectRegistryStore.h"

#include "Features/Workspace/ProjectIndexStatusText.h"
#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/IsoDateText.h"
#include "Platform/PhaseLog.h"

#include <QHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

const PhaseLog &registryLog()
{
    static const PhaseLog log("ProjectRegistryStore");
    return log;
}

QJsonObject encode(const ProjectRecord &project)
{
    QJsonObject object{{QStringLiteral("id"), project.id},
                       {QStringLiteral("displayName"), project.displayName},
                       {QStringLiteral("rootPath"), project.rootPath},
                       {QStringLiteral("createdAt"), IsoDateText::seconds(project.createdAt)},
                       {QStringLiteral("lastOpenedAt"), IsoDateText::seconds(project.lastOpenedAt)},
                       {QStringLiteral("indexVersion"), project.indexVersion},
                       {QStringLiteral("indexStatus"), ProjectIndexStatusText::rawValue(project.indexStatus)}};
    // Without a date the key is absent, not null; save() must then take an older one out of the
    // stored object itself.
    if (project.lastIndexedAt)
        object.insert(QStringLiteral("lastIndexedAt"), IsoDateText::seconds(*project.lastIndexedAt));
    return object;
}

QJsonObject encode(const AgentProjectBinding &binding)
{
    return {{QStringLiteral("agentId"), binding.agentId},
            {QStringLiteral("projectId"), binding.projectId},
            {QStringLiteral("isCollapsed"), binding.isCollapsed},
            {QStringLiteral("sortOrder"), binding.sortOrder},
            {QStringLiteral("lastOpenedAt"), IsoDateText::seconds(binding.lastOpenedAt)}};
}

std::optional<QDateTime> date(const QJsonValue &value)
{
    return value.isString() ? IsoDateText::fromIsoText(value.toString()) : std::nullopt;
}

std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Takes whole numbers up to 2^53 either way, beyond which a double no longer holds each whole
    // number: 3.0 passes, 1.5 fails because its floor is 1.
    if (number != std::floor(number) || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return value.toInteger();
}

std::optional<QString> text(const QJsonObject &object, const char *key)
{
    // An absent key reads as undefined, so it fails the same way as a value of another type; an
    // empty string passes.
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<ProjectRecord> decodeProject(const QJsonObject &object)
{
    const auto id = text(object, "id");
    const auto displayName = text(object, "displayName");
    const auto rootPath = text(object, "rootPath");
    const auto createdAt = date(object.value(QLatin1String("createdAt")));
    const auto lastOpenedAt = date(object.value(QLatin1String("lastOpenedAt")));
    const auto indexVersion = integer(object.value(QLatin1String("indexVersion")));
    const auto status = ProjectIndexStatusText::fromRawValue(text(object, "indexStatus").value_or(QString()));
    // Every field but lastIndexedAt is required; a missing or unknown status, too, rejects the
    // record instead of falling back to a default.
    if (!id || !displayName || !rootPath || !createdAt || !lastOpenedAt || !indexVersion || !status)
        return std::nullopt;
    ProjectRecord project{*id, *displayName, *rootPath, *createdAt, *lastOpenedAt, std::nullopt, *indexVersion, *status};
    const QJsonValue lastIndexedAt = object.value(QLatin1String("lastIndexedAt"));
    // Absent and null both mean no date, but a value that is there and does not parse rejects the
    // whole record.
    if (!lastIndexedAt.isUndefined() && !lastIndexedAt.isNull()) {
        project.lastIndexedAt = date(lastIndexedAt);
        if (!project.lastIndexedAt)
            return std::nullopt;
    }
    return project;
}

std::optional<AgentProjectBinding> decodeBinding(const QJsonObject &object)
{
    const auto agentId = text(object, "agentId");
    const auto projectId = text(object, "projectId");
    const QJsonValue isCollapsed = object.value(QLatin1String("isCollapsed"));
    const auto sortOrder = integer(object.value(QLatin1String("sortOrder")));
    const auto lastOpenedAt = date(object.value(QLatin1String("lastOpenedAt")));
    if (!agentId || !projectId || !isCollapsed.isBool() || !sortOrder || !lastOpenedAt)
        return std::nullopt;
    return AgentProjectBinding{*agentId, *projectId, isCollapsed.toBool(), *sortOrder, *lastOpenedAt};
}

// What one pass over the file yields: the entries that decoded, and the places of the others,
// which load() logs and keepSkippedEntries() needs to decide on a copy.
struct Decoded
{
    ProjectRegistryStore::Snapshot snapshot;
    // Where each entry that did not decode was, e.g. "projects[2]".
    QStringList skipped;
};

// Decodes each element on its own and keeps the order. The number in a skipped name is the place
// in the file's array: of three projects with a bad second one, two are returned and "projects[1]"
// is noted.
template <typename Entry, typename DecodeEntry>
QList<Entry> decodedEntries(const QJsonArray &array, const QString &name, DecodeEntry decodeEntry, QStringList &skipped)
{
    QList<Entry> entries;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue entry = array.at(i);
        const std::optional<Entry> decoded = entry.isObject() ? decodeEntry(entry.toObject()) : std::nullopt;
        if (decoded)
            entries.append(*decoded);
        else
            skipped.append(QStringLiteral("%1[%2]").arg(name).arg(i));
    }
    return entries;
}

// None when the file has not the registry's shape; otherwise every entry that
// decodes, so one bad entry never costs the others.
std::optional<Decoded> decode(const QJsonDocument &document)
{
    // object() gives an empty object when the document holds something else, so the keys can be
    // looked up before the shape is checked.
    const QJsonObject root = document.object();
    const QJsonValue projects = root.value(QLatin1String("projects"));
    const QJsonValue bindings = root.value(QLatin1String("bindings"));
    if (!document.isObject() || !projects.isArray() || !bindings.isArray())
        return std::nullopt;
    Decoded decoded;
    decoded.snapshot.projects =
        decodedEntries<ProjectRecord>(projects.toArray(), QStringLiteral("projects"), decodeProject, decoded.skipped);
    decoded.snapshot.bindings =
        decodedEntries<AgentProjectBinding>(bindings.toArray(), QStringLiteral("bindings"), decodeBinding, decoded.skipped);
    return decoded;
}

// The file's own objects by a key of their entry, the first of each key.
template <typename KeyOf>
QHash<QString, QJsonObject> objectsByKey(const QJsonValue &entries, KeyOf keyOf)
{
    QHash<QString, QJsonObject> objects;
    // Anything but an array turns into an empty one here, which is what a first save with no
    // stored registry gets.
    for (const QJsonValue &entry : entries.toArray()) {
        const std::optional<QString> key = entry.isObject() ? keyOf(entry.toObject()) : std::nullopt;
        if (key && !objects.contains(*key))
            objects.insert(*key, entry.toObject());
    }
    return objects;
}

// A binding has no id of its own; agent and project together name it. The line break keeps pairs
// apart that would run together: "a" with "bc" and "ab" with "c" would both give "abc".
QString bindingKey(const QString &agentId, const QString &projectId)
{
    return agentId + QLatin1Char('\n') + projectId;
}

std::optional<QString> storedBindingKey(const QJsonObject &object)
{
    const auto agentId = text(object, "agentId");
    const auto projectId = text(object, "projectId");
    if (!agentId || !projectId)
        return std::nullopt;
    return bindingKey(*agentId, *projectId);
}

// What the app writes laid over the record the file had, so keys the app
// does not know stay.
QJsonObject overlaid(QJsonObject stored, const QJsonObject &written)
{
    // Written values win: a stored object with a displayName "Old" and an unknown key "colour"
    // takes the new name and keeps its colour. A key missing from the written object is not
    // removed.
    for (auto it = written.begin(); it != written.end(); ++it)
        stored.insert(it.key(), it.value());
    return stored;
}

// Names lower-cased in the app's language, then compared by code point in
// their composed form; equal names keep the caller's order.
QList<ProjectRecord> sortedByName(QList<ProjectRecord> projects)
{
    const QLocale locale = I18n::currentLocale();
    // The composed form makes an accented letter stored as one character equal to the same letter
    // stored as base plus accent.
    const auto key = [&locale](const ProjectRecord &project) {
        return locale.toLower(project.displayName).normalized(QString::NormalizationForm_C);
    };
    std::stable_sort(projects.begin(), projects.end(),
                     [&key](const ProjectRecord &a, const ProjectRecord &b) { return key(a) < key(b); });
    return projects;
}

} // namespace

ProjectRegistryStore::ProjectRegistryStore()
    : ProjectRegistryStore(QDir(HomeDirectory::quorvaxDataDirectory()).filePath(QStringLiteral("ProjectRegistry/projects.json")))
{
}

ProjectRegistryStore::ProjectRegistryStore(QString registryURL)
    : m_registryURL(std::move(registryURL))
{
}

std::optional<ProjectRegistryStore::Snapshot> ProjectRegistryStore::load() const
{
    const AtomicJsonFile::ReadResult read = AtomicJsonFile::read(m_registryURL);
    // No file is a normal start, so nothing is moved or logged.
    if (read.status == AtomicJsonFile::ReadStatus::Missing)
        return std::nullopt;
    const std::optional<Decoded> decoded = read.ok() ? decode(read.document) : std::nullopt;
    if (!decoded) {
        setAside(read.ok() ? QStringLiteral("not a project registry") : read.error);
        return std::nullopt;
    }
    for (const QString &entry : decoded->skipped)
        registryLog().warning(QStringLiteral("registry_entry_skipped"),
                              {{QStringLiteral("entry"), entry}, {QStringLiteral("reason"), QStringLiteral("does not decode")}});
    return decoded->snapshot;
}

// What cannot be read goes aside before the next save writes the registry
// in memory over it.
void ProjectRegistryStore::setAside(const QString &reason) const
{
    const auto moved = AtomicJsonFile::moveAside(m_registryURL);
    if (moved)
        registryLog().warning(QStringLiteral("registry_set_aside"),
                              {{QStringLiteral("reason"), reason}, {QStringLiteral("kept_as"), moved.value()}});
    else
        registryLog().warning(QStringLiteral("registry_set_aside_failed"),
                              {{QStringLiteral("reason"), reason}, {QStringLiteral("error"), moved.error()}});
}

// A file some of whose entries were skipped is copied aside once, before the
// first save drops them for good.
std::expected<void, QString> ProjectRegistryStore::keepSkippedEntries() const
{
    const AtomicJsonFile::ReadResult read = AtomicJsonFile::read(m_registryURL);
    const std::optional<Decoded> decoded = read.ok() ? decode(read.document) : std::nullopt;
    // Success here also covers a file with nothing skipped, so the save goes on. That save writes
    // only the snapshot's entries, so the next one does not find the skipped ones again and makes
    // no second copy of them.
    if (!decoded || decoded->skipped.isEmpty())
        return {};
    const auto copied = AtomicJsonFile::copyAside(m_registryURL);
    if (!copied) {
        registryLog().warning(QStringLiteral("registry_copy_aside_failed"), {{QStringLiteral("error"), copied.error()}});
        return std::unexpected(copied.error());
    }
    registryLog().warning(QStringLiteral("registry_copy_aside"),
                          {{QStringLiteral("skipped"), decoded->skipped.join(QLatin1Char(','))}, {QStringLiteral("kept_as"), *copied}});
    return {};
}

std::expected<void, QString> ProjectRegistryStore::save(const Snapshot &snapshot) const
{
    // Has to come before the write, while the file still holds the skipped entries; a failed copy
    // stops the save with the file untouched.
    if (auto kept = keepSkippedEntries(); !kept)
        return kept;
    QJsonObject root = storedRegistry();
    // The match needs only the id, not a full decode, so an entry that load() left out can still
    // lend its unknown keys to a project with the same id.
    const auto storedProjects =
        objectsByKey(root.value(QLatin1String("projects")), [](const QJsonObject &object) { return text(object, "id"); });
    const auto storedBindings = objectsByKey(root.value(QLatin1String("bindings")), storedBindingKey);

    // The new arrays hold just the snapshot's entries: a stored object serves to fill in unknown
    // keys, and one without a counterpart in the snapshot is not carried over.
    QJsonArray projects;
    for (const ProjectRecord &project : sortedByName(snapshot.projects)) {
        QJsonObject merged = overlaid(storedProjects.value(project.id), encode(project));
        // The overlay only adds and replaces, so a stored date would outlive its removal in
        // memory.
        if (!project.lastIndexedAt)
            merged.remove(QStringLiteral("lastIndexedAt"));
        projects.append(merged);
    }
    QJsonArray bindings;
    for (const AgentProjectBinding &binding : snapshot.bindings)
        bindings.append(overlaid(storedBindings.value(bindingKey(binding.agentId, binding.projectId)), encode(binding)));
    // Other keys at the top of the document stay as they were in the file.
    root.insert(QStringLiteral("projects"), projects);
    root.insert(QStringLiteral("bindings"), bindings);
    return AtomicJsonFile::write(m_registryURL, root);
}

// The registry as the file holds it now, read just before a save so the keys
// and records the app does not know are written back; empty when it is no
// registry.
QJsonObject ProjectRegistryStore::storedRegistry() const
{
    const AtomicJsonFile::ReadResult read = AtomicJsonFile::read(m_registryURL);
    // A registry with some bad entries still counts; a failed read or a wrong overall shape gives
    // the empty object.
    return read.ok() && decode(read.document) ? read.object() : QJsonObject{};
}
