/*
 * Supplies web views with Markdown pages and keeps the pages and heights already worked out. A
 * page is built at once by pageUrl, or handed by requestBuild to the page builder, whose results
 * come back through deliver. Both ways offer the page to one cache, keyed by theme and content,
 * and publish it on the scheme handler, which yields the URL. Measured heights are kept by content
 * alone. A separate list of holders limits how many web views live at once.
 */
#include "Features/Markdown/MarkdownWebContext.h"

#include "Features/Markdown/ChatRenderPerfLog.h"
#include "Features/Markdown/MarkdownHTML.h"
#include "Features/Markdown/MarkdownPageScheme.h"
#include "Features/Markdown/MarkdownPageSchemeHandler.h"
#include "Features/Markdown/WebViewMarkdownSelectionRegistry.h"
#include "Platform/WebProfiles.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// Sixteen bytes from the system generator, filled as four 32-bit words, become 32 hex digits.
QString freshNonce()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

MarkdownWebContext::MarkdownWebContext(QObject *parent)
    : QObject(parent)
    , m_schemeHandler(new MarkdownPageSchemeHandler(this))
    , m_selectionRegistry(new WebViewMarkdownSelectionRegistry(this))
    , m_pageBuilder(new MarkdownPageBuilder(this))
{
    connect(m_pageBuilder, &MarkdownPageBuilder::built, this, &MarkdownWebContext::deliver);
}

MarkdownWebContext::~MarkdownWebContext() = default;

QObject *MarkdownWebContext::profile() const
{
    if (m_profile)
        return m_profile;
    // The web engine may still ask for a page while the profile is torn
    // down, after this context has freed the handler.
    const QPointer<const MarkdownPageSchemeHandler> pages = m_schemeHandler;
    m_profile = WebProfiles::create({MarkdownPageScheme::name().toLatin1(),
                                     [pages](const QUrl &url, QObject *owner) {
                                         // The weak pointer turns null once the handler is freed,
                                         // and a late request then gets an empty answer.
                                         return pages ? pages->answer(url, owner) : WebProfiles::Answer{};
                                     },
                                     {}},
                                    const_cast<MarkdownWebContext *>(this));
    return m_profile;
}

QString MarkdownWebContext::cacheKey(const QString &content)
{
    return QString::number(qHash(content, 0));
}

qreal MarkdownWebContext::estimatedHeight(const QString &content)
{
    const qsizetype lines = std::max<qsizetype>(1, content.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    const qsizetype wraps = (content.size() + 59) / 60;
    // A row is taken as 60 characters wide and 21 high: 130 characters on one line make 3 wraps,
    // so 3 * 21 + 4 = 67. Empty content counts as one row and gives 25; from 29 rows on the result
    // stays at 600.
    return std::clamp<qreal>(qreal(std::max(lines, wraps)) * 21 + 4, 21, 600);
}

QString MarkdownWebContext::pageKey(const QString &content, bool dark)
{
    return (dark ? QStringLiteral("d:") : QStringLiteral("l:")) + cacheKey(content);
}

QUrl MarkdownWebContext::pageUrl(const QString &content, bool dark)
{
    const QString key = pageKey(content, dark);
    QString page;
    if (const QString *cached = m_pageCache.object(key)) {
        page = *cached;
    } else {
        // The nonce is drawn per build, so a page taken from the cache keeps the one it was built
        // with.
        page = MarkdownHTML::buildHTML(content, dark, freshNonce());
        setCachedMarkdownHTML(page, key);
    }
    return m_schemeHandler->publish(page);
}

QUrl MarkdownWebContext::publishPage(const QString &page)
{
    return m_schemeHandler->publish(page);
}

void MarkdownWebContext::requestBuild(QObject *view, int generation, const QString &content, bool dark, bool fullPage)
{
    const bool cached = m_pageCache.contains(pageKey(content, dark));
    if (fullPage && cached) {
        // A cached page needs no build, but answers on a later turn like a built one.
        QMetaObject::invokeMethod(
            this,
            [this, target = QPointer<QObject>(view), generation, content, dark] {
                // The view may be destroyed before this turn comes, hence the weak pointer.
                // pageUrl looks the page up again, so one evicted in the meantime is built here
                // instead of failing.
                if (target)
                    Q_EMIT pageBuilt(target, generation, pageUrl(content, dark), MarkdownHTML::containsMath(content));
            },
            Qt::QueuedConnection);
        return;
    }
    // For a body update the builder also learns whether the whole page is missing from the cache;
    // deliver stores any page that comes back with the body.
    m_pageBuilder->request(view, {generation, content, dark, fullPage, !cached, freshNonce()});
}

void MarkdownWebContext::deliver(QObject *view, const MarkdownPageBuilder::Result &result)
{
    // An empty page means there is nothing to store and must not replace a cached one.
    if (!result.page.isEmpty())
        setCachedMarkdownHTML(result.page, pageKey(result.content, result.dark));
    // Published from the result rather than the cache, because the cache refuses pages with the
    // math script.
    if (result.fullPage)
        Q_EMIT pageBuilt(view, result.generation, m_schemeHandler->publish(result.page),
                         MarkdownHTML::containsMath(result.content));
    else
        Q_EMIT bodyBuilt(view, result.generation, result.body);
}

bool MarkdownWebContext::containsMath(const QString &content) const
{
    return MarkdownHTML::containsMath(content);
}

qreal MarkdownWebContext::initialHeight(const QString &content) const
{
    if (const qreal *cached = m_heightCache.object(cacheKey(content)))
        return *cached;
    return estimatedHeight(content);
}

qreal MarkdownWebContext::applyHeight(const QString &content, qreal measured, qreal current)
{
    // The measured value is stored even when the view keeps its current height, so a later
    // initialHeight starts from it. With a current height of 100, a measured 103 returns 100 and
    // 104 returns 104.
    m_heightCache.insert(cacheKey(content), new qreal(measured));
    return std::abs(measured - current) >= 4 ? measured : current;
}

void MarkdownWebContext::setCachedMarkdownHTML(const QString &page, const QString &key)
{
    // Pages with the math script are rebuilt each time rather than kept.
    if (page.contains(QLatin1String("__qvxRenderMath")))
        return;
    // The cache limits total cost only, so the entry count is held here. Replacing an existing key
    // adds no entry and needs no removal. The key dropped is the first the cache lists, not the
    // oldest.
    if (!m_pageCache.contains(key) && m_pageCache.count() >= maxCachedPages)
        m_pageCache.remove(m_pageCache.keys().constFirst());
    // QCache discards an object that costs more than its whole limit. Capping the cost lets an
    // oversized page stay, at the price of evicting all others.
    m_pageCache.insert(key, new QString(page), std::min<qsizetype>(page.toUtf8().size(), maxCachedPageBytes));
}

bool MarkdownWebContext::reserveWebView(QObject *holder)
{
    // Holders destroyed without a release have become null here; clearing them first frees their
    // places.
    m_webViewHolders.removeAll(nullptr);
    if (!holder)
        return false;
    // Tested before the limit, so a holder that asks again keeps its place even when the list is
    // full.
    if (m_webViewHolders.contains(holder))
        return true;
    if (m_webViewHolders.size() >= maxLiveWebViews)
        return false;
    m_webViewHolders.append(holder);
    return true;
}

void MarkdownWebContext::releaseWebView(QObject *holder)
{
    m_webViewHolders.removeAll(holder);
    m_webViewHolders.removeAll(nullptr);
}

void MarkdownWebContext::logWebView(const QString &phase, const QVariantList &keysAndValues) const
{
    if (!chatRenderPerfLog().category().isInfoEnabled())
        return;
    QList<LogField> fields;
    qint64 elapsedMs = 0;
    // Keys and values alternate; a last key without a value is ignored.
    for (qsizetype i = 0; i + 1 < keysAndValues.size(); i += 2) {
        const QString key = keysAndValues.at(i).toString();
        const QVariant &value = keysAndValues.at(i + 1);
        if (key == u"elapsed_ms") {
            elapsedMs = qRound64(value.toDouble());
            continue;
        }
        const bool isCount = key == u"attempt" || key == u"content_length";
        fields.append({key, isCount ? QString::number(value.toLongLong()) : QString::number(value.toDouble(), 'f', 1)});
    }
    // The view's own clock gives the elapsed time, not the log's.
    qCInfo(chatRenderPerfLog().category()).noquote() << PhaseLog::formatLine(QStringLiteral("webview_") + phase, fields, elapsedMs);
}
