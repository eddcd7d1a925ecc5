#include "Features/CatalogKit/State/CatalogSearch.h"

namespace {

// Lower case in the same form for every locale; composed, so that a
// decomposed accent equals its precomposed letter.
QString searchForm(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

} // namespace

CatalogSearch::CatalogSearch(const QString &searchText)
    : m_query(searchForm(searchText.trimmed()))
{
}

bool CatalogSearch::matches(const QString &foldedFields) const
{
    return isBlank() || foldedFields.contains(m_query);
}

QString CatalogSearch::foldedText(const QStringList &fields)
{
    return searchForm(fields.join(QLatin1Char(' ')));
}
