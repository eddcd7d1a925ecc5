#pragma once

#include <QString>

#include <optional>

// Where one kind's catalog lives: a folder under ~/.orvane, first seeded from
// the copy shipped beside the app and then kept as a shallow git clone of
// the kind's repository (see GitCatalogWorkingCopy).
class CatalogWorkingCopy
{
public:
    // The folder a load reads and whether it was just seeded from the shipped copy.
    struct Checkout
    {
        QString path;
        bool seeded = false;
    };

    // The repository is asked for at each sync: a setting may have changed it.
    CatalogWorkingCopy(QString folderName, QString shippedFolderName, QString (*repositoryUrl)());

    // ~/.orvane/<folder name>
    QString catalogPath() const;
    // The catalog shipped beside the app, or none when the app has none.
    std::optional<QString> bundledCatalogURL() const;
    bool seedBundledCatalogIfNeeded(const QString &cachePath) const;
    // The catalog folder for a load, seeded first unless the load syncs anyway.
    Checkout checkout(bool forceSync) const;
    // Clones or fast-forwards the catalog from its repository's "main"; a
    // failed clone keeps the folder that was there.
    QString syncCommand(const QString &cachePath) const;
    // The sync with its output merged, echoing the sentinel only when it succeeded.
    QString syncLine(const QString &cachePath, const QString &sentinel) const;

private:
    QString m_folderName;
    QString m_shippedFolderName;
    QString (*m_repositoryUrl)();
};
