#include "Features/CatalogKit/ViewModels/CatalogPageViewModel.h"

#include "Features/CatalogKit/ViewModels/CatalogContentListModel.h"
#include "Localization/I18n.h"
#include "Localization/LanguageManager.h"

CatalogPageViewModel::CatalogPageViewModel(CatalogContentListModel *content, QObject *parent)
    : QObject(parent)
    , m_content(content)
{
    m_content->setParent(this);
    if (LanguageManager *language = LanguageManager::shared())
        connect(language, &LanguageManager::selectedLanguageChanged, this, [this] { recompute(); });
}

void CatalogPageViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    recompute();
}

void CatalogPageViewModel::setDisplayMode(CatalogDisplayMode mode)
{
    if (m_displayMode == mode)
        return;
    m_displayMode = mode;
    Q_EMIT displayModeChanged();
    recompute();
}

void CatalogPageViewModel::pageShown(QObject *view)
{
    ++m_shownViews;
    if (view)
        connect(view, &QObject::destroyed, this, &CatalogPageViewModel::pageHidden);
    load(false);
}

void CatalogPageViewModel::pageHidden()
{
    if (m_shownViews > 0 && --m_shownViews == 0)
        startAfresh();
}

void CatalogPageViewModel::startAfresh()
{
    setSearchText(QString());
    setDisplayMode(CatalogDisplayMode::Recommend);
    dismissDetail();
    recompute();
}

void CatalogPageViewModel::showStateTexts(CatalogPageContentType::State state, const QString &text,
                                          const QString &symbol, const QString &detail, qsizetype catalogCount,
                                          qsizetype installedCount)
{
    m_contentState = state;
    m_contentStateText = text;
    m_contentStateSymbol = symbol;
    m_contentStateDetail = detail;
    const bool showsCount = catalogCount > 0 || installedCount > 0;
    m_installedCountText = showsCount ? I18n::format(QStringLiteral("catalog.count.installed"), std::nullopt,
                                                     {QVariant::fromValue(qint64(installedCount))})
                                      : QString();
    Q_EMIT contentChanged();
}
