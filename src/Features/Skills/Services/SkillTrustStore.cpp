#include "Features/Skills/Services/SkillTrustStore.h"

#include "Localization/I18n.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QCollator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// None when the file is missing, unreadable or not an array of strings.
std::optional<QSet<QString>> readTrustedNames(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isArray())
        return std::nullopt;
    QSet<QString> names;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        names.insert(value.toString());
    }
    return names;
}

void writeTrustedNames(const QSet<QString> &names)
{
    const QString path = SkillTrustStore::filePath();
    if (QFile::exists(path) && !readTrustedNames(path) && !AtomicJsonFile::moveAside(path, QStringLiteral("unreadable")))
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
    return readTrustedNames(filePath()).value_or(QSet<QString>());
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
