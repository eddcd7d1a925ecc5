#pragma once

#include <QString>

// A catalog folder under ~/.orvane that starts as a copy of the catalog the
// app ships and is then kept as a shallow git clone of the catalog's
// repository. The plugin and the skill catalogs both live this way.
namespace GitCatalogWorkingCopy {

// Copies the shipped folder to `catalogPath` when nothing (folder or file) is
// there yet, and answers whether it did. The copy is writable, so a later sync
// can replace it; a copy that fails half-way is removed again.
bool seedIfMissing(const QString &catalogPath, const QString &shippedCatalogPath);

// One shell line: inside a clone, a fast-forward pull of `branch` from its
// origin; otherwise a shallow clone of `repositoryUrl` into a sibling folder
// that replaces the catalog only once the clone succeeded, so an offline
// refresh keeps the catalog in place. The address and folder follow "--",
// so neither is read as an option. The line answers git's exit status.
QString syncCommand(const QString &catalogPath, const QString &repositoryUrl,
                    const QString &branch = QStringLiteral("main"));

// The sibling folder the fresh clone goes to before it takes the catalog's place.
QString cloneStagingPath(const QString &catalogPath);

} // namespace GitCatalogWorkingCopy
