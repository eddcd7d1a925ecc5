/*
 * Finds an icon for a skill folder in two stages: the front matter's own candidates, then a ranked
 * search of the assets folder. Both stages go through isInsideFolder, which compares resolved
 * paths, so a link or ".." cannot bring in a file from elsewhere. When neither stage finds an
 * image, the result is empty.
 */
#include "Features/Skills/Services/SkillIconLocator.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

bool isInsideFolder(const QString &path, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString target = QFileInfo(path).canonicalFilePath();
    // Canonical paths have links and ".." resolved and are empty for something that does not
    // exist, so a missing file counts as outside. The added slash keeps /a/skill-two from passing
    // as a child of /a/skill.
    return !root.isEmpty() && !target.isEmpty() && target.startsWith(root + QLatin1Char('/'));
}

QString trimmedIconValue(const QString &value)
{
    const auto isTrimmed = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(' '); };
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && isTrimmed(value.at(start)))
        ++start;
    while (end > start && isTrimmed(value.at(end - 1)))
        --end;
    return value.mid(start, end - start);
}

QStringList assetImages(const QString &skillFolder)
{
    static const QStringList extensions{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("webp"), QStringLiteral("svg")};
    QStringList images;
    QDirIterator entries(QDir(skillFolder).filePath(QStringLiteral("assets")),
                         QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        // The suffix test ignores case, so "Logo.PNG" qualifies. The folder test drops links whose
        // target lies outside the skill.
        if (extensions.contains(QFileInfo(path).suffix().toLower()) && isInsideFolder(path, skillFolder))
            images.append(path);
    }
    // Equal ranks go by path, so the choice does not depend on the file system's order.
    images.sort();
    return images;
}

} // namespace

namespace SkillIconLocator {

std::optional<QUrl> imageURL(const QString &value, const QString &skillFolder)
{
    const QString relative = trimmedIconValue(value);
    // Absolute paths must be refused before the join below, because QDir::filePath returns them
    // unchanged.
    if (relative.isEmpty() || relative.contains(QLatin1String("://")) || QDir::isAbsolutePath(relative))
        return std::nullopt;
    const QString path = QDir(skillFolder).filePath(relative);
    if (!QFileInfo(path).isFile() || !isInsideFolder(path, skillFolder))
        return std::nullopt;
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

// The whole path is compared in lower case. Files under an assets folder rank 0 to 7 and others 10
// to 17, so assets/logo.svg (6) beats an icon.png elsewhere (10).
int imageRank(const QString &path)
{
    const QString lower = path.toLower();
    const int base = lower.contains(QLatin1String("/assets/")) ? 0 : 10;
    const QString name = QFileInfo(lower).fileName();
    if (name == QLatin1String("icon.png"))
        return base;
    if (name.endsWith(QLatin1String(".png")))
        return base + 1;
    if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg")))
        return base + 2;
    if (name.endsWith(QLatin1String(".webp")))
        return base + 3;
    if (name == QLatin1String("icon.svg"))
        return base + 4;
    // This test must precede the general SVG one, which would otherwise take small variants too
    // and give them the worse rank.
    if (name.contains(QLatin1String("small")) && name.endsWith(QLatin1String(".svg")))
        return base + 5;
    if (name.endsWith(QLatin1String(".svg")))
        return base + 6;
    return base + 7;
}

std::optional<QUrl> preferredIconURL(const QString &skillFolder, const QHash<QString, QString> &frontmatter)
{
    // The keys are tried in this order, and a value that yields no usable file falls through to
    // the next key rather than ending the search.
    for (const char *key : {"icon", "image", "logo"}) {
        const QString value = frontmatter.value(QLatin1String(key)).trimmed();
        if (value.isEmpty())
            continue;
        if (const std::optional<QUrl> url = imageURL(value, skillFolder))
            return url;
    }
    QStringList images = assetImages(skillFolder);
    if (images.isEmpty())
        return std::nullopt;
    // The list arrives sorted by path, and a stable sort keeps that order among images of equal
    // rank.
    std::stable_sort(images.begin(), images.end(),
                     [](const QString &a, const QString &b) { return imageRank(a) < imageRank(b); });
    return QUrl::fromLocalFile(images.first());
}

} // namespace SkillIconLocator
