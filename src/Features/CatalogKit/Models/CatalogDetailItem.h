#pragma once

#include <QString>

// What a detail card shows of one entry, taken when its row was clicked;
// each kind adds the catalog item and installed entry it came from.
struct CatalogDetailItem
{
    // "catalog-<catalog id>" or "installed-<…>".
    QString id;
    QString name;
    QString displayName;
    QString description;
    QString documentationMarkdown;
    // The title of the entry's section or source.
    QString sourceTitle;

    bool operator==(const CatalogDetailItem &) const = default;
};
