#pragma once

#include "Features/CatalogKit/Models/CatalogDisplayMode.h"
#include "Features/CatalogKit/State/CatalogPageContent.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class CatalogContentListModel;
class QQuickItem;
Q_MOC_INCLUDE("Features/CatalogKit/ViewModels/CatalogContentListModel.h")

// What a catalog page (skills, plugins) shows: the search text and mode, and
// the content of the mode, computed again by the kind's page whenever its
// lists, the search, the mode or the language change. The page's view tells
// it when it shows and when it goes; going starts the page afresh.
class CatalogPageViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the app's dashboard pages")
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(CatalogDisplayModeType::Value displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    Q_PROPERTY(CatalogContentListModel *content READ content CONSTANT)
    Q_PROPERTY(CatalogPageContentType::State contentState READ contentState NOTIFY contentChanged)
    // The loading text or the empty state's title.
    Q_PROPERTY(QString contentStateText READ contentStateText NOTIFY contentChanged)
    Q_PROPERTY(QString contentStateSymbol READ contentStateSymbol NOTIFY contentChanged)
    Q_PROPERTY(QString contentStateDetail READ contentStateDetail NOTIFY contentChanged)
    // Empty while neither list has entries.
    Q_PROPERTY(QString installedCountText READ installedCountText NOTIFY contentChanged)

public:
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    CatalogDisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(CatalogDisplayMode mode);
    CatalogContentListModel *content() const { return m_content; }
    CatalogPageContentType::State contentState() const { return m_contentState; }
    QString contentStateText() const { return m_contentStateText; }
    QString contentStateSymbol() const { return m_contentStateSymbol; }
    QString contentStateDetail() const { return m_contentStateDetail; }
    QString installedCountText() const { return m_installedCountText; }

    // Each view showing the page loads the catalog (synced only when there is
    // none) and the installed list. A view handed here counts as hidden once
    // it is destroyed, so QML needs no destruction handler.
    Q_INVOKABLE void pageShown(QObject *view = nullptr);
    // When the last view showing the page goes, the next showing starts as the
    // first did. A view may go after the next one came.
    Q_INVOKABLE void pageHidden();
    // While some view shows the page.
    bool isShown() const { return m_shownViews > 0; }
    // Syncs the catalog from its repository, then reloads.
    Q_INVOKABLE void refresh() { load(true); }
    // The catalog item of a catalog row.
    Q_INVOKABLE virtual void installCatalogItem(const QString &rowKey) = 0;
    // The detail of a row, with the partner found when the row was built.
    Q_INVOKABLE virtual void presentDetail(const QString &rowKey) = 0;
    Q_INVOKABLE virtual void dismissDetail() = 0;

    // Loads the catalog, synced from its repository first when asked or when there is none.
    virtual void load(bool syncCatalog) = 0;
    // The page as when first shown: Recommend, no search, nothing open.
    virtual void startAfresh();

Q_SIGNALS:
    void searchTextChanged();
    void displayModeChanged();
    void contentChanged();

protected:
    CatalogPageViewModel(CatalogContentListModel *content, QObject *parent);

    // Computes the content again: the kind's rows into its list, the rest through showContent.
    virtual void recompute() = 0;
    template <typename Row>
    void showContent(const CatalogPageContent<Row> &content, qsizetype catalogCount, qsizetype installedCount)
    {
        showStateTexts(content.state, content.text, content.symbol, content.detail, catalogCount, installedCount);
    }

private:
    void forgetView(QQuickItem *view);
    void showStateTexts(CatalogPageContentType::State state, const QString &text, const QString &symbol,
                        const QString &detail, qsizetype catalogCount, qsizetype installedCount);

    CatalogContentListModel *m_content = nullptr;
    int m_shownViews = 0;
    QSet<QQuickItem *> m_views;
    QString m_searchText;
    CatalogDisplayMode m_displayMode = CatalogDisplayMode::Recommend;
    CatalogPageContentType::State m_contentState = CatalogPageContentType::State::List;
    QString m_contentStateText;
    QString m_contentStateSymbol;
    QString m_contentStateDetail;
    QString m_installedCountText;
};
