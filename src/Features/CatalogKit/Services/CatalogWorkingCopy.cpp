/*
 * Finds a catalog's folder, fills it from the shipped copy where needed and builds the shell text
 * that syncs it. checkout() touches the disk, while the sync methods only return a command for the
 * caller to run. The git and seeding details are left to GitCatalogWorkingCopy.
 */
#include "Features/CatalogKit/Services/CatalogWorkingCopy.h"

#include "Core/Catalog/GitCatalogWorkingCopy.h"
#include "Core/Install/BundledResources.h"
#include "Platform/HomeDirectory.h"

#include <QFileInfo>

CatalogWorkingCopy::CatalogWorkingCopy(QString folderName, QString shippedFolderName, QString (*repositoryUrl)())
    : m_folderName(std::move(folderName))
    , m_shippedFolderName(std::move(shippedFolderName))
    , m_repositoryUrl(repositoryUrl)
{
}

QString CatalogWorkingCopy::catalogPath() const
{
    return HomeDirectory::orvaneFilePath(m_folderName);
}

std::optional<QString> CatalogWorkingCopy::bundledCatalogURL() const
{
    const QString path = BundledResources::filePath(m_shippedFolderName);
    return QFileInfo(path).isDir() ? std::optional<QString>(path) : std::nullopt;
}

bool CatalogWorkingCopy::seedBundledCatalogIfNeeded(const QString &cachePath) const
{
    const std::optional<QString> shipped = bundledCatalogURL();
    // False both when no copy was shipped and when seedIfMissing() reports that it did not seed.
    return shipped && GitCatalogWorkingCopy::seedIfMissing(cachePath, *shipped);
}

QString CatalogWorkingCopy::syncCommand(const QString &cachePath) const
{
    return GitCatalogWorkingCopy::syncCommand(cachePath, m_repositoryUrl());
}

CatalogWorkingCopy::Checkout CatalogWorkingCopy::checkout(bool forceSync) const
{
    Checkout checkout{catalogPath()};
    // A forced sync short-circuits the seeding, so `seeded` is then false.
    checkout.seeded = !forceSync && seedBundledCatalogIfNeeded(checkout.path);
    return checkout;
}

QString CatalogWorkingCopy::syncLine(const QString &cachePath, const QString &sentinel) const
{
    // The parentheses make the redirection cover the sync and the echo together, and && holds the
    // sentinel back when the sync fails.
    return QStringLiteral("(") + syncCommand(cachePath) + QStringLiteral(" && echo ") + sentinel
           + QStringLiteral(") 2>&1");
}
