#pragma once

#include "Features/CatalogKit/Services/CatalogWorkingCopy.h"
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

// ~/.orvane/quorvax-plugins-catalog, seeded from "BundledPluginCatalog" and synced from the plugin catalog repository.
const CatalogWorkingCopy &workingCopy();

// Reads the whole folder on a worker thread: many small files.
QCoro::Task<CatalogResult> parseCatalog(QString rootPath);
// The same on the calling thread.
CatalogResult readCatalog(const QString &rootPath);

} // namespace PluginCatalogService
