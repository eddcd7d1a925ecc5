#pragma once

#include "Features/CatalogKit/State/CatalogSearch.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One kind's catalog and installed entries with their texts in one language:
// what their rows show, and what the search reads, already folded. Made again
// only when the catalog, the installed list or the language change, so a
// keystroke looks nothing up. A list that shares its data with the one kept
// here is unchanged without a look (any change to a shared list detaches it
// first); another is compared.
//
// `Kind` describes the kind: its types (CatalogKindTypes); `Partners`, made
// from both lists, with `catalogPosition(installed)`; and
// `catalogDisplay(item, locale)`, `installedDisplay(installed, item or null,
// locale)`, `catalogFields(item, display)` and `installedFields(installed,
// item or null, display)`.
// The types of a kind, and the key of its catalog rows, "catalog-<id>".
template <typename Item, typename InstalledEntry, typename DisplayTexts>
struct CatalogKindTypes
{
    using CatalogItem = Item;
    using Installed = InstalledEntry;
    using Display = DisplayTexts;

    static QString catalogRowKey(const Item &item) { return QStringLiteral("catalog-") + item.id; }
};

template <typename Kind>
class CatalogTextIndex
{
public:
    using CatalogItem = typename Kind::CatalogItem;
    using Installed = typename Kind::Installed;
    using Display = typename Kind::Display;
    using Partners = typename Kind::Partners;

    struct CatalogEntry
    {
        // Shared by the rows, which would otherwise copy the whole item.
        std::shared_ptr<const CatalogItem> item;
        Display display;
        QString searchText;
        QString rowKey;
    };

    // One per installed entry, in the list's order.
    struct InstalledEntry
    {
        // The catalog item the partners find for it, if any.
        std::shared_ptr<const CatalogItem> catalogItem;
        Display display;
        QString searchText;
    };

    void update(const QList<CatalogItem> &catalog, const QList<Installed> &installed, const QString &locale)
    {
        const bool catalogChanged = locale != m_locale || !isSame(catalog, m_catalog);
        const bool installedChanged = catalogChanged || !isSame(installed, m_installed);
        m_catalog = catalog;
        m_installed = installed;
        m_locale = locale;
        if (installedChanged)
            m_partners.emplace(m_catalog, m_installed);
        if (catalogChanged)
            makeCatalogEntries();
        if (installedChanged)
            makeInstalledEntries();
    }

    const QList<CatalogItem> &catalog() const { return m_catalog; }
    const QList<Installed> &installed() const { return m_installed; }
    const QList<CatalogEntry> &catalogEntries() const { return m_catalogEntries; }
    const QList<InstalledEntry> &installedEntries() const { return m_installedEntries; }
    // Valid after the first update.
    const Partners &partners() const { return *m_partners; }

    // The positions, in the catalog and the installed list, of the entries the search keeps.
    QList<qsizetype> matchingCatalogPositions(const CatalogSearch &search) const
    {
        return matchingPositions(m_catalogEntries, search);
    }
    QList<qsizetype> matchingInstalledPositions(const CatalogSearch &search) const
    {
        return matchingPositions(m_installedEntries, search);
    }

private:
    // A list read again with the same content keeps its texts too: comparing
    // costs far less than looking every text up again.
    template <typename Item>
    static bool isSame(const QList<Item> &list, const QList<Item> &kept)
    {
        return list.isSharedWith(kept) || list == kept;
    }

    template <typename Entry>
    static QList<qsizetype> matchingPositions(const QList<Entry> &entries, const CatalogSearch &search)
    {
        QList<qsizetype> kept;
        kept.reserve(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (search.matches(entries.at(i).searchText))
                kept.append(i);
        }
        return kept;
    }

    void makeCatalogEntries()
    {
        m_catalogEntries.clear();
        m_catalogEntries.reserve(m_catalog.size());
        for (const CatalogItem &item : std::as_const(m_catalog)) {
            Display display = Kind::catalogDisplay(item, *m_locale);
            QString searchText = CatalogSearch::foldedText(Kind::catalogFields(item, display));
            m_catalogEntries.append({std::make_shared<const CatalogItem>(item), std::move(display), std::move(searchText),
                                     Kind::catalogRowKey(item)});
        }
    }

    void makeInstalledEntries()
    {
        m_installedEntries.clear();
        m_installedEntries.reserve(m_installed.size());
        for (const Installed &installed : std::as_const(m_installed)) {
            const std::optional<qsizetype> position = m_partners->catalogPosition(installed);
            std::shared_ptr<const CatalogItem> catalogItem = position ? m_catalogEntries.at(*position).item : nullptr;
            Display display = Kind::installedDisplay(installed, catalogItem.get(), *m_locale);
            QString searchText = CatalogSearch::foldedText(Kind::installedFields(installed, catalogItem.get(), display));
            m_installedEntries.append({std::move(catalogItem), std::move(display), std::move(searchText)});
        }
    }

    QList<CatalogItem> m_catalog;
    QList<Installed> m_installed;
    // None until the first update.
    std::optional<QString> m_locale;
    std::optional<Partners> m_partners;
    QList<CatalogEntry> m_catalogEntries;
    QList<InstalledEntry> m_installedEntries;
};
