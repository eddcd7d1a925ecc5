#pragma once

#include "Features/Markdown/MarkdownPageBuilder.h"
#include "Features/Markdown/WebViewMarkdownSelectionRegistry.h"

#include <QCache>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

class MarkdownPageSchemeHandler;

// What every Markdown web view shares: an off-the-record profile whose only
// source is the page scheme, the built pages and measured heights, and the
// registry of the last clicked web view.
class MarkdownWebContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A QQuickWebEngineProfile, typed as an object: the web engine is a module loaded on first use.
    Q_PROPERTY(QObject *profile READ profile CONSTANT)
    Q_PROPERTY(WebViewMarkdownSelectionRegistry *selectionRegistry READ selectionRegistry CONSTANT)

public:
    explicit MarkdownWebContext(QObject *parent = nullptr);
    ~MarkdownWebContext() override;

    // Made when the first web view asks for it: the profile starts the web engine.
    QObject *profile() const;
    WebViewMarkdownSelectionRegistry *selectionRegistry() const { return m_selectionRegistry; }

    static QString cacheKey(const QString &content);
    static qreal estimatedHeight(const QString &content);

    // The page for `content` in the given theme, published on the page scheme.
    Q_INVOKABLE QUrl pageUrl(const QString &content, bool dark);
    // A whole page built by another view (the file editor's Markdown
    // preview), published on the page scheme as it is.
    QUrl publishPage(const QString &page);
    // Builds on the worker what an update of `view` needs: a whole page
    // (answered by pageBuilt) or a body to swap in (bodyBuilt). The view
    // applies an answer only when `generation` is still its newest.
    Q_INVOKABLE void requestBuild(QObject *view, int generation, const QString &content, bool dark, bool fullPage);
    Q_INVOKABLE bool containsMath(const QString &content) const;
    Q_INVOKABLE qreal initialHeight(const QString &content) const;
    // Records a measured height and returns the height the view should take:
    // changes under 4 points keep the current one, so measuring noise does
    // not start new layout passes.
    Q_INVOKABLE qreal applyHeight(const QString &content, qreal measured, qreal current);

    // One "webview_<phase>" render-timing line; numbers with one decimal.
    Q_INVOKABLE void logWebView(const QString &phase, const QVariantList &keysAndValues) const;

    // At most maxLiveWebViews holders get a web view; a holder keeps its
    // place until it releases it or is destroyed.
    Q_INVOKABLE bool reserveWebView(QObject *holder);
    Q_INVOKABLE void releaseWebView(QObject *holder);

    void setCachedMarkdownHTML(const QString &page, const QString &key);
    bool hasCachedPage(const QString &key) const { return m_pageCache.contains(key); }

    static constexpr qsizetype maxCachedPages = 120;
    static constexpr qsizetype maxCachedPageBytes = 8 * 1024 * 1024;
    static constexpr qsizetype maxCachedHeights = 240;
    static constexpr qsizetype maxLiveWebViews = 6;

    MarkdownPageBuilder *pageBuilder() const { return m_pageBuilder; }

Q_SIGNALS:
    void pageBuilt(QObject *view, int generation, const QUrl &url, bool hasMath);
    void bodyBuilt(QObject *view, int generation, const QString &body);

private:
    static QString pageKey(const QString &content, bool dark);
    void deliver(QObject *view, const MarkdownPageBuilder::Result &result);

    mutable QObject *m_profile = nullptr;
    MarkdownPageSchemeHandler *m_schemeHandler;
    WebViewMarkdownSelectionRegistry *m_selectionRegistry;
    MarkdownPageBuilder *m_pageBuilder;
    QList<QPointer<QObject>> m_webViewHolders;
    QCache<QString, QString> m_pageCache{maxCachedPageBytes};
    QCache<QString, qreal> m_heightCache{maxCachedHeights};
};
