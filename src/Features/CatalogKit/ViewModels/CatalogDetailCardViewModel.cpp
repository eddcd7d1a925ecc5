/*
 * Builds the open card's chips: source title, translated install status, then whatever kindChips
 * adds; without a face there are none.
 */
#include "Features/CatalogKit/ViewModels/CatalogDetailCardViewModel.h"

#include "Localization/I18n.h"

QStringList CatalogDetailCardViewModel::chips() const
{
    if (!m_face)
        return {};
    const QString installed = m_face->isInstalled ? QStringLiteral("catalog.status.installed")
                                                  : QStringLiteral("catalog.status.notInstalled");
    return QStringList{m_face->sourceTitle, I18n::t(installed)} + kindChips();
}
