/*
 * Keeps the install records in one JSON file, with no copy held in memory between calls. record
 * and remove both load all entries, change one and hand the whole set to write. Since load drops
 * entries it cannot decode, write inspects the existing file again and sets its content aside
 * before replacing it. hasUpdate touches no file: it compares current revisions with a set of
 * states the caller has already loaded.
 */
#include "Features/Skills/Services/SkillInstallStateStore.h"

#include "Features/Skills/Services/SkillCatalogRepository.h"
#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/IsoDateText.h"
#include "Platform/JsonFieldReaders.h"
#include "Platform/PhaseLog.h"

#include <QCollator>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString entriesKey = QStringLiteral("entries");
const QString versionKey = QStringLiteral("version");

// Gives the trimmed text of a string field; a missing key, another JSON type and pure whitespace
// all count as no value.
std::optional<QString> nonBlankField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    return value.toString().trimmed();
}

std::optional<SkillInstallStateStore::Entry> decodeInstallEntry(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto name = nonBlankField(object, "skillName");
    const auto skillRevision = nonBlankField(object, "skillRevision");
    const auto catalogRevision = nonBlankField(object, "catalogRevision");
    const auto relativePath = nonBlankField(object, "relativePath");
    const QJsonValue repository = object.value(QLatin1String("repositoryIdentifier"));
    const QJsonValue installedAt = object.value(QLatin1String("installedAt"));
    const std::optional<QDateTime> date =
        installedAt.isString() ? IsoDateText::fromIsoText(installedAt.toString()) : std::nullopt;
    // The repository only has to be a string and may be blank, unlike the four fields read through
    // nonBlankField. An entry that fails any of these tests is dropped as a whole.
    if (!name || !skillRevision || !catalogRevision || !relativePath || !repository.isString() || !date)
        return std::nullopt;
    return SkillInstallStateStore::Entry{*name, *skillRevision, *catalogRevision, *relativePath,
                                         repository.toString(), *date};
}

// The file's entries, or none when this version cannot read the file.
std::optional<QJsonArray> readableEntries(const AtomicJsonFile::ReadResult &read)
{
    if (!read.ok() || !read.document.isObject())
        return std::nullopt;
    const QJsonObject root = read.object();
    // The version must match exactly, so files from older and newer formats are both treated as
    // unreadable instead of being half understood.
    if (JsonFieldReaders::integerValue(root.value(versionKey)) != SkillInstallStateStore::currentVersion
        || !root.value(entriesKey).isArray())
        return std::nullopt;
    return root.value(entriesKey).toArray();
}

// Uses the same decoder as load, so it is true exactly when load would leave something out.
bool hasUnreadEntry(const QJsonArray &entries)
{
    return std::any_of(entries.begin(), entries.end(),
                       [](const QJsonValue &value) { return !decodeInstallEntry(value).has_value(); });
}

QJsonObject encodeInstallEntry(const SkillInstallStateStore::Entry &entry)
{
    return {{QStringLiteral("catalogRevision"), entry.catalogRevision},
            {QStringLiteral("installedAt"), IsoDateText::seconds(entry.installedAt)},
            {QStringLiteral("relativePath"), entry.relativePath},
            {QStringLiteral("repositoryIdentifier"), entry.repositoryIdentifier},
            {QStringLiteral("skillName"), entry.skillName},
            {QStringLiteral("skillRevision"), entry.skillRevision}};
}

} // namespace

namespace SkillInstallStateStore {

QString filePath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("quorvax-skill-install-state.json"));
}

QHash<QString, Entry> load()
{
    const std::optional<QJsonArray> entries = readableEntries(AtomicJsonFile::read(filePath()));
    QHash<QString, Entry> states;
    if (!entries)
        return states;
    for (qsizetype i = 0; i < entries->size(); ++i) {
        // Entries are keyed by skill name, so when a name occurs twice in the file the later entry
        // wins. One bad entry is logged by its index and does not stop the rest from loading.
        if (const std::optional<Entry> entry = decodeInstallEntry(entries->at(i)))
            states.insert(entry->skillName, *entry);
        else
            PhaseLog("Skills").warning(QStringLiteral("skill_install_entry_skipped"),
                                       {{QStringLiteral("entry"), QStringLiteral("entries[%1]").arg(i)}});
    }
    return states;
}

void write(const QHash<QString, Entry> &entries)
{
    const QString path = filePath();
    const AtomicJsonFile::ReadResult existing = AtomicJsonFile::read(path);
    const std::optional<QJsonArray> existingEntries = readableEntries(existing);
    // A missing file needs no rescue. One that exists but cannot be read is moved away first, and
    // if that fails nothing is written, which leaves the original in place.
    if (existing.status != AtomicJsonFile::ReadStatus::Missing && !existingEntries
        && !AtomicJsonFile::moveAside(path, QStringLiteral("unreadable")))
        return;
    // The set being written normally comes from load, which has already lost the undecodable
    // entries. With two entries on disk, one of them having a blank skillRevision, load returns
    // one and rewriting would erase the other, so a copy is made first. If the copy fails, the
    // write is abandoned.
    if (existingEntries && hasUnreadEntry(*existingEntries) && !AtomicJsonFile::copyAside(path))
        return;
    QList<Entry> sorted = entries.values();
    QCollator collator(I18n::currentLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // QHash has no defined order, so the entries are sorted by name, ignoring case and following
    // the current locale, to keep the file's order from varying between writes.
    std::stable_sort(sorted.begin(), sorted.end(), [&collator](const Entry &a, const Entry &b) {
        return collator.compare(a.skillName, b.skillName) < 0;
    });
    QJsonArray array;
    for (const Entry &entry : std::as_const(sorted))
        array.append(encodeInstallEntry(entry));
    AtomicJsonFile::write(path, QJsonObject{{entriesKey, array}, {versionKey, currentVersion}});
}

void record(const QString &skillName, const std::optional<QString> &skillRevision,
            const std::optional<QString> &catalogRevision, const QString &relativePath)
{
    // Absent revisions become empty strings here, so the single check below covers missing and
    // blank values alike. The repository identifier is stored so that hasUpdate can recognise
    // entries that came from another catalog.
    const Entry entry{skillName.trimmed(),
                      skillRevision.value_or(QString()).trimmed(),
                      catalogRevision.value_or(QString()).trimmed(),
                      relativePath.trimmed(),
                      SkillCatalogRepository::identifier(),
                      QDateTime::currentDateTimeUtc()};
    if (entry.skillName.isEmpty() || entry.skillRevision.isEmpty() || entry.catalogRevision.isEmpty()
        || entry.relativePath.isEmpty())
        return;
    QHash<QString, Entry> states = load();
    // Replaces an earlier record of the same skill, so a reinstall refreshes its revisions and its
    // date.
    states.insert(entry.skillName, entry);
    write(states);
}

void remove(const QString &skillName)
{
    const QString name = skillName.trimmed();
    if (name.isEmpty())
        return;
    QHash<QString, Entry> states = load();
    // The file is rewritten even when the name was not recorded.
    states.remove(name);
    write(states);
}

// Answers false whenever the comparison has no sound basis: a current revision is missing, the
// skill was never recorded, or it came from a different repository.
bool hasUpdate(const QString &skillName, const std::optional<QString> &currentSkillRevision,
               const std::optional<QString> &currentCatalogRevision, const QHash<QString, Entry> &states)
{
    const QString skillRevision = currentSkillRevision.value_or(QString()).trimmed();
    const QString catalogRevision = currentCatalogRevision.value_or(QString()).trimmed();
    if (skillRevision.isEmpty() || catalogRevision.isEmpty())
        return false;
    const auto found = states.constFind(skillName);
    if (found == states.cend() || found->repositoryIdentifier != SkillCatalogRepository::identifier())
        return false;
    // The catalog revision has to be known but is not compared, because a new catalog commit may
    // leave this skill untouched. With "s1" and "c1" recorded, a current "s1" and "c2" gives
    // false, while "s2" and "c2" gives true.
    return found->skillRevision != skillRevision;
}

} // namespace SkillInstallStateStore
