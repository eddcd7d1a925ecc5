/*
 * Derives the root page of the account service's host from its base URL and opens it in the
 * desktop's browser, doing nothing when AccountApi rejects that URL.
 */
#include "Features/Settings/Views/AccountManagementLink.h"

#include "Core/Auth/AccountApi.h"

#include <QDesktopServices>

AccountManagementLink::AccountManagementLink(QObject *parent) : QObject(parent) {}

std::optional<QUrl> AccountManagementLink::siteUrl(const QUrl &serviceBaseUrl)
{
    if (!AccountApi::isAllowedBaseUrl(serviceBaseUrl))
        return std::nullopt;
    QUrl site;
    site.setScheme(serviceBaseUrl.scheme());
    site.setHost(serviceBaseUrl.host());
    // An unset port reads as -1, and setting -1 leaves it unset in the result too.
    site.setPort(serviceBaseUrl.port());
    site.setPath(QStringLiteral("/"));
    return site;
}

void AccountManagementLink::open() const
{
    if (const std::optional<QUrl> site = siteUrl(AccountApi::baseUrl()))
        QDesktopServices::openUrl(*site);
}
