#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Services/PluginCatalogError.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <expected>
#include <optional>

// The plugin catalog folder: put in place from the app's shipped copy, kept
// as a shallow git clone of the catalog repository, and read into the sorted
// list of catalog items.
namespace PluginCatalogService {

using CatalogResult = std::expected<QList<PluginCatalogItem>, PluginCatalogError>;

// ~/.orvane/quorvax-plugins-catalog
QString catalogPath();
// The catalog shipped beside the app, or none when the app has none.
std::optional<QString> bundledCatalogURL();

bool seedBundledCatalogIfNeeded(const QString &cachePath);
// Clones or fast-forwards the catalog from its repository's "main".
QString syncCommand(const QString &cachePath);

// Reads the whole folder on a worker thread: many small files.
QCoro::Task<CatalogResult> parseCatalog(QString rootPath);
// The same on the calling thread.
CatalogResult readCatalog(const QString &rootPath);

} // namespace PluginCatalogService
