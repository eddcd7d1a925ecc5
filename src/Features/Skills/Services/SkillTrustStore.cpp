/*
 * Keeps a set of names in one JSON file. An edit takes a single path: change loads the names on
 * file, withChanges lays the edits over them, and writeTrustedNames saves the whole list again,
 * once keepUnreadNamesAside has secured whatever the reader could not take in. mark and unmark are
 * changes of one name. Nothing is held in memory between calls, so the file is read afresh each
 * time.
 */
#include "Features/Skills/Services/SkillTrustStore.h"

#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QCollator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

struct TrustedNames
{
    QSet<QString> names;
    // Places in the list that hold no name.
    QStringList skipped;
};

// None when the file is missing, unreadable or not an array; an element that
// is no string is left out and its place noted.
std::optional<TrustedNames> readTrustedNames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Text that does not parse gives a null document, which is no array either, so broken JSON and
    // a JSON object both end here. An empty array goes on and gives an empty set, a difference
    // that decides whether the file is later moved aside.
    if (!document.isArray())
        return std::nullopt;
    TrustedNames read;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // ["a", 5, "b"] gives the names a and b and the skipped place "[1]".
        if (array.at(i).isString())
            read.names.insert(array.at(i).toString());
        else
            read.skipped.append(QStringLiteral("[%1]").arg(i));
    }
    return read;
}

// An unreadable file is moved aside, one with left-out elements copied
// aside, before the names in memory replace it.
std::expected<void, QString> keepUnreadNamesAside(const QString &path)
{
    // readTrustedNames gives nullopt for a missing file too, so this test keeps a first save from
    // trying to move a file that is not there.
    if (!QFile::exists(path))
        return {};
    const std::optional<TrustedNames> read = readTrustedNames(path);
    if (!read) {
        if (auto moved = AtomicJsonFile::moveAside(path, QStringLiteral("unreadable")); !moved)
            return std::unexpected(moved.error());
        return {};
    }
    if (read->skipped.isEmpty())
        return {};
    if (auto copied = AtomicJsonFile::copyAside(path); !copied)
        return std::unexpected(copied.error());
    return {};
}

std::expected<void, QString> writeTrustedNames(const QSet<QString> &names)
{
    const QString path = SkillTrustStore::filePath();
    // This has to come before the write, which replaces the file's content; when it fails, nothing
    // is written.
    if (auto kept = keepUnreadNamesAside(path); !kept)
        return kept;
    QStringList sorted(names.cbegin(), names.cend());
    QCollator collator(I18n::currentLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names the collator holds equal, such as "Foo" and "foo", fall back to plain comparison.
    // Without it their order would follow the set's, which is not fixed.
    std::sort(sorted.begin(), sorted.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return AtomicJsonFile::writeBytes(path, QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact));
}

} // namespace

namespace SkillTrustStore {

QString filePath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("quorvex-trusted-skills.json"));
}

QSet<QString> load()
{
    const std::optional<TrustedNames> read = readTrustedNames(filePath());
    if (!read)
        return {};
    for (const QString &entry : read->skipped)
        PhaseLog("Skills").warning(QStringLiteral("trusted_skill_entry_skipped"), {{QStringLiteral("entry"), entry}});
    return read->names;
}

QSet<QString> withChanges(QSet<QString> names, const QHash<QString, bool> &trustByName)
{
    for (auto change = trustByName.cbegin(); change != trustByName.cend(); ++change) {
        const QString trimmed = change.key().trimmed();
        if (trimmed.isEmpty())
            continue;
        if (change.value())
            names.insert(trimmed);
        else
            names.remove(trimmed);
    }
    return names;
}

std::expected<void, QString> change(const QHash<QString, bool> &trustByName)
{
    // This is true for an empty hash as well, so a call with nothing to change neither reads nor
    // writes the file.
    const bool allBlank = std::all_of(trustByName.keyBegin(), trustByName.keyEnd(),
                                      [](const QString &name) { return name.trimmed().isEmpty(); });
    if (allBlank)
        return {};
    return writeTrustedNames(withChanges(load(), trustByName));
}

std::expected<void, QString> mark(const QString &name)
{
    return change({{name, true}});
}

std::expected<void, QString> unmark(const QString &name)
{
    return change({{name, false}});
}

} // namespace SkillTrustStore
