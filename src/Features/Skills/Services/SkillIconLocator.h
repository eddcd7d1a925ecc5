#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// Chooses a catalog skill's icon: the image its front matter names, else the
// best-ranked image below its assets folder. Only files inside the skill
// folder count: remote addresses, absolute paths and paths (or links) that
// lead out of the folder are ignored.
namespace SkillIconLocator {

std::optional<QUrl> preferredIconURL(const QString &skillFolder, const QHash<QString, QString> &frontmatter);
std::optional<QUrl> imageURL(const QString &value, const QString &skillFolder);
// Lower is better: icon.png, other PNGs, JPEGs, WebP, icon.svg, small SVGs, SVGs.
int imageRank(const QString &path);

} // namespace SkillIconLocator
