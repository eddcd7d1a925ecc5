/*
 * Keeps a catalog page's search, mode and state texts, and counts the views showing it. A setter
 * stores its value, signals it and then calls recompute, which the kind's page implements;
 * showStateTexts publishes the resulting texts. Showing a view loads the lists, and the page
 * resets when the last one goes.
 */
#include "Features/CatalogKit/ViewModels/CatalogPageViewModel.h"

#include "Features/CatalogKit/ViewModels/CatalogContentListModel.h"
#include "Localization/I18n.h"
#include "Localization/LanguageManager.h"

#include <QQuickItem>
#include <QQuickWindow>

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
    if (auto *item = qobject_cast<QQuickItem *>(view)) {
        m_views.insert(item);
        // A loader takes its old view off the scene at once but destroys it
        // later, after the next view may have shown: leaving the window
        // counts as going.
        connect(item, &QQuickItem::windowChanged, this, [this, item](QQuickWindow *window) {
            if (!window)
                forgetView(item);
        });
        // By now the QQuickItem part is already destroyed, so the pointer serves only as a key
        // into the set.
        connect(item, &QObject::destroyed, this, [this, item] { forgetView(item); });
    }
    load(false);
}

void CatalogPageViewModel::forgetView(QQuickItem *view)
{
    // Leaving the window and being destroyed can both report one view; only the first finds it
    // here, so it is counted down once.
    if (m_views.remove(view))
        pageHidden();
}

void CatalogPageViewModel::pageHidden()
{
    // If the next view came first, 2 falls to 1 and the page keeps its state; only 1 to 0 resets
    // it.
    if (m_shownViews > 0 && --m_shownViews == 0)
        startAfresh();
}

void CatalogPageViewModel::startAfresh()
{
    setSearchText(QString());
    setDisplayMode(CatalogDisplayMode::Recommend);
    dismissDetail();
    // The setters return early when nothing differs, so the content is computed here in any case.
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
    // With 5 catalog entries and none installed, the text still shows, with a count of 0.
    const bool showsCount = catalogCount > 0 || installedCount > 0;
    m_installedCountText = showsCount ? I18n::format(QStringLiteral("catalog.count.installed"), std::nullopt,
                                                     {QVariant::fromValue(qint64(installedCount))})
                                      : QString();
    Q_EMIT contentChanged();
}
