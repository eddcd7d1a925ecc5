#pragma once

#include "Features/CatalogKit/Models/CatalogDisplayMode.h"
#include "Features/CatalogKit/State/CatalogSearch.h"
#include "Features/CatalogKit/State/CatalogTextIndex.h"
#include "Localization/I18n.h"

#include <QList>
#include <QString>

#include <optional>

// What one content pass of a catalog page reads: the kind's lists, the
// search text, the mode and what is loading or failed.
template <typename Kind>
struct CatalogContentInput
{
    QList<typename Kind::CatalogItem> catalog;
    QList<typename Kind::Installed> installed;
    QString searchText;
    CatalogDisplayMode mode = CatalogDisplayMode::Recommend;
    bool isLoadingInstalled = false;
    bool isLoadingCatalog = false;
    std::optional<QString> catalogError;
    // The name of the catalog item whose install runs.
    std::optional<QString> installingCatalogItemName;
};

// What every row of one pass shares: the input and the kind's texts.
template <typename Kind>
struct CatalogContentPass
{
    using Index = CatalogTextIndex<Kind>;
    using Positions = QList<qsizetype>;

    const CatalogContentInput<Kind> &input;
    const Index &index;

    bool isCatalogLoadingWithNothingShown() const { return input.isLoadingCatalog && input.catalog.isEmpty(); }
    bool hasCatalogFailedWithNothingShown() const { return input.catalogError.has_value() && input.catalog.isEmpty(); }

    // The catalog's failure, with what the catalog source said as its detail.
    template <typename Content>
    Content catalogFailed(const char *titleKey) const
    {
        return Content::empty("exclamationmark.triangle", titleKey, input.catalogError.value_or(QString()));
    }
    // While the catalog has no entries: its loading or its failure, if either.
    template <typename Content>
    std::optional<Content> catalogStateWithNothingShown(const char *loadingKey, const char *failedKey) const
    {
        if (isCatalogLoadingWithNothingShown())
            return Content::loading(loadingKey);
        if (hasCatalogFailedWithNothingShown())
            return catalogFailed<Content>(failedKey);
        return std::nullopt;
    }

    // The installed entries no item of the whole catalog describes, in their order.
    Positions customPositions(Positions positions) const
    {
        positions.removeIf([this](qsizetype position) { return bool(index.installedEntries().at(position).catalogItem); });
        return positions;
    }

    // A row's face from its entry's texts; the kind adds the rest.
    template <typename Row>
    Row catalogRow(const typename Index::CatalogEntry &entry) const
    {
        Row row;
        row.kind = Row::Kind::CatalogItem;
        row.key = entry.rowKey;
        row.displayName = entry.display.displayName;
        row.description = entry.display.description;
        return row;
    }
    template <typename Row>
    Row installedRow(const typename Index::InstalledEntry &entry, QString key) const
    {
        Row row;
        row.kind = Row::Kind::InstalledItem;
        row.key = std::move(key);
        row.displayName = entry.display.displayName;
        row.description = entry.display.description;
        return row;
    }

    // The content of the input's mode in the current language, from the kind's
    // `Modes`: recommended(pass, catalog positions), all(pass, catalog
    // positions, custom positions) and installed(pass, installed positions),
    // each given the entries the search keeps. Brings the index up to the
    // input's lists first.
    template <typename Modes>
    static auto build(const CatalogContentInput<Kind> &input, Index &index)
    {
        index.update(input.catalog, input.installed, I18n::currentLocaleIdentifier());
        const CatalogContentPass pass{input, index};
        const CatalogSearch search(input.searchText);
        switch (input.mode) {
        case CatalogDisplayMode::Recommend:
            return Modes::recommended(pass, index.matchingCatalogPositions(search));
        case CatalogDisplayMode::All:
            return Modes::all(pass, index.matchingCatalogPositions(search),
                              pass.customPositions(index.matchingInstalledPositions(search)));
        case CatalogDisplayMode::Installed:
            break;
        }
        return Modes::installed(pass, index.matchingInstalledPositions(search));
    }
};
