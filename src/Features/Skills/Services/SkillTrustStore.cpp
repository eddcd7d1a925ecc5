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
    if (!document.isArray())
        return std::nullopt;
    TrustedNames read;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (array.at(i).isString())
            read.names.insert(array.at(i).toString());
        else
            read.skipped.append(QStringLiteral("[%1]").arg(i));
    }
    return read;
}

// An unreadable file is moved aside, one with left-out elements copied
// aside, before the names in memory replace it. False when that failed.
bool keepUnreadNamesAside(const QString &path)
{
    if (!QFile::exists(path))
        return true;
    const std::optional<TrustedNames> read = readTrustedNames(path);
    if (!read)
        return AtomicJsonFile::moveAside(path, QStringLiteral("unreadable")).has_value();
    return read->skipped.isEmpty() || AtomicJsonFile::copyAside(path).has_value();
}

void writeTrustedNames(const QSet<QString> &names)
{
    const QString path = SkillTrustStore::filePath();
    if (!keepUnreadNamesAside(path))
        return;
    QStringList sorted(names.cbegin(), names.cend());
    QCollator collator(I18n::currentLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(sorted.begin(), sorted.end(), [&collator](const QString &a, const QString &b) {
        const int order = collator.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    AtomicJsonFile::writeBytes(path, QJsonDocument(QJsonArray::fromStringList(sorted)).toJson(QJsonDocument::Compact));
}

void changeTrust(const QString &name, bool trusted)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    QSet<QString> names = SkillTrustStore::load();
    if (trusted)
        names.insert(trimmed);
    else
        names.remove(trimmed);
    writeTrustedNames(names);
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

void mark(const QString &name)
{
    changeTrust(name, true);
}

void unmark(const QString &name)
{
    changeTrust(name, false);
}

} // namespace SkillTrustStore
