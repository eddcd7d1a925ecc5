#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace CatalogContentRowType {
Q_NAMESPACE
QML_NAMED_ELEMENT(CatalogContentRow)

// What a row of a catalog page's list draws.
enum class Kind { SectionHeader, CatalogItem, InstalledItem };
Q_ENUM_NS(Kind)
} // namespace CatalogContentRowType

// What a row of a catalog page's list shows; each kind's row adds its trailing
// control and the catalog item and installed entry it was built from.
struct CatalogRowFace
{
    using Kind = CatalogContentRowType::Kind;

    Kind kind = Kind::SectionHeader;
    // Unique in the list: "section-…", "catalog-…", "installed-…" and the like.
    QString key;

    // A section header's title and count; the first group shown has no gap above.
    QString title;
    int count = 0;
    bool isFirstGroup = false;

    QString displayName;
    QString description;
    std::optional<QString> systemIconName;
    std::optional<QUrl> iconURL;
    // Only the row of the catalog item whose install runs.
    bool isInstalling = false;
    // Every row of a group but its last.
    bool showsDivider = false;

    bool operator==(const CatalogRowFace &) const = default;
};
