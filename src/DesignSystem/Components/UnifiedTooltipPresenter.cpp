/*
 * Decides which tooltip is active, when it appears and where it sits in its window. A request
 * passes through show, which records it and queues the presenting step; that step fills the
 * window's bubble, measures it, computes the frame and moves the bubble there. The active fields
 * describe what was asked for and the visible fields what was last presented, so the two can
 * differ for one event-loop turn. Bubbles must be registered to be drawn into, and show and hide
 * move themselves to the presenter's thread.
 */
#include "DesignSystem/Components/UnifiedTooltipPresenter.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QUuid>
#include <algorithm>

namespace {
constexpr qreal margin = 8;
constexpr qreal gap = 6;
constexpr qreal nearTopGap = 18;
constexpr qreal nearTopBand = 56;
constexpr qreal titlebarBand = 64;
constexpr qreal minimumWidth = 42;
constexpr qreal minimumHeight = 28;
}

UnifiedTooltipPresenter::UnifiedTooltipPresenter(QObject *parent)
    : QObject(parent)
{
}

UnifiedTooltipPresenter *UnifiedTooltipPresenter::shared()
{
    // Parented to the application object, which therefore has to exist before the first call if it
    // is to own the presenter.
    static UnifiedTooltipPresenter *instance = new UnifiedTooltipPresenter(QCoreApplication::instance());
    return instance;
}

UnifiedTooltipPresenter *UnifiedTooltipPresenter::create(QQmlEngine *, QJSEngine *)
{
    UnifiedTooltipPresenter *instance = shared();
    // Without this the QML engine would take ownership of the singleton and delete it with itself,
    // although C++ callers share the same instance.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString UnifiedTooltipPresenter::makeAnchorId() const
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void UnifiedTooltipPresenter::show(const QVariant &content, int placement, const QString &id,
                                   QQuickItem *sourceItem)
{
    // Any number other than Titlebar is taken as Standard.
    show(UnifiedTooltipContent::fromVariant(content), placement == Titlebar ? Titlebar : Standard, id, sourceItem);
}

void UnifiedTooltipPresenter::show(const UnifiedTooltipContent &content, Placement placement, const QString &id,
                                   QQuickItem *sourceItem)
{
    if (QThread::currentThread() != thread()) {
        // The item may be destroyed before the queued call runs; the request is then dropped.
        QPointer<QQuickItem> weakSource(sourceItem);
        QMetaObject::invokeMethod(this, [this, content, placement, id, weakSource] {
            if (weakSource)
                show(content, placement, id, weakSource.data());
        }, Qt::QueuedConnection);
        return;
    }
    // A cleared pointer means the former source was destroyed, so even a new item at the same
    // address counts as a change.
    const bool sourceChanged = !m_activeSource || m_activeSource.data() != sourceItem;
    if (m_activeId == id && m_activeContent == content && m_activePlacement == placement && !sourceChanged
        && m_panelVisible) {
        // The same request is already on screen, so only its frame is checked again, in case the
        // source moved or the window was resized.
        presentIfNeeded(content, placement, id, sourceItem);
        return;
    }

    // The watch holds both the item and the id, so a change of either needs a new one.
    if (sourceChanged || m_activeId != id)
        watchSource(sourceItem, id);
    m_activeId = id;
    m_activeContent = content;
    m_activePlacement = placement;
    m_activeSource = sourceItem;
    // Each request gets its own number, starting at 1. If A takes 1 and B takes 2 before the event
    // loop turns, A's queued call finds 2 pending and returns, and only B is presented.
    const quint64 work = ++m_generation;
    m_pendingPresentWork = work;
    QPointer<UnifiedTooltipPresenter> self(this);
    QPointer<QQuickItem> weakSource(sourceItem);
    QMetaObject::invokeMethod(this, [self, weakSource, work, content, placement, id] {
        if (!self || !weakSource || self->m_pendingPresentWork != work)
            return;
        if (self->m_activeId != id || self->m_activeContent != content || self->m_activePlacement != placement
            || self->m_activeSource.data() != weakSource.data())
            return;
        self->presentIfNeeded(content, placement, id, weakSource.data());
    }, Qt::QueuedConnection);
    // Announces the new activeId; isPresented and visibleFrame keep their former values until the
    // queued call runs.
    emit stateChanged();
}

void UnifiedTooltipPresenter::hide(const QString &id)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, id] { hide(id); }, Qt::QueuedConnection);
        return;
    }
    // Only the active id can withdraw the tooltip: when the pointer has gone from A to B and B is
    // already active, a late hide for A changes nothing.
    if (m_activeId.isEmpty() || m_activeId != id)
        return;
    disconnect(m_sourceWatch);
    m_activeId.clear();
    m_activeSource.clear();
    m_activeContent.reset();
    m_activePlacement.reset();
    // No request is ever numbered 0 here, so a queued call that is still waiting finds a mismatch
    // and does nothing.
    m_pendingPresentWork = 0;
    m_visibleFrame.reset();
    m_visibleContent.reset();
    m_panelVisible = false;
    for (const auto &bubble : std::as_const(m_bubbles)) {
        if (bubble)
            bubble->setVisible(false);
    }
    emit stateChanged();
}

// The tooltip goes with its anchor. Watched here rather than in the anchor's
// QML destruction handler: that handler can run inside a garbage collection
// of the JavaScript heap, where calling into C++ corrupts the heap.
void UnifiedTooltipPresenter::watchSource(QQuickItem *sourceItem, const QString &id)
{
    // Dropping the former connection first keeps a single watch, so the end of an earlier anchor
    // cannot hide the present tooltip.
    disconnect(m_sourceWatch);
    m_sourceWatch = connect(sourceItem, &QObject::destroyed, this, [this, id] { hide(id); });
}

void UnifiedTooltipPresenter::registerBubble(QQuickItem *bubble)
{
    // Pointers to destroyed bubbles have become null and are swept out whenever a bubble
    // registers.
    m_bubbles.removeAll(nullptr);
    if (bubble && !m_bubbles.contains(bubble)) {
        bubble->setVisible(false);
        m_bubbles.append(bubble);
    }
}

void UnifiedTooltipPresenter::presentIfNeeded(const UnifiedTooltipContent &content, Placement placement,
                                              const QString &id, QQuickItem *sourceItem)
{
    // An item taken out of its window has no scene to place a tooltip in, so the tooltip is
    // withdrawn.
    if (m_activeId != id || !sourceItem->window()) {
        hide(id);
        return;
    }
    QQuickItem *bubble = bubbleFor(sourceItem->window());
    // Has to come before fittingSize, which reads the implicit size the bubble has with this
    // content.
    updateRenderedContentIfNeeded(bubble, content);
    const QRectF frame = panelFrame(fittingSize(bubble, content), sourceRect(sourceItem),
                                    containerFrame(sourceItem), placement);
    // Nothing changed on screen, so neither the update count nor stateChanged is touched.
    if (m_panelVisible && m_visibleFrame == frame && m_visibleContent == content)
        return;

    if (bubble) {
        QQuickItem *layer = bubble->parentItem();
        // The frame is in scene coordinates while an item's position is relative to its parent,
        // hence the mapping into the layer.
        bubble->setPosition(layer ? layer->mapFromScene(frame.topLeft()) : frame.topLeft());
        bubble->setSize(frame.size());
        bubble->setVisible(true);
    }
    m_panelVisible = true;
    m_visibleFrame = frame;
    m_visibleContent = content;
    ++m_panelUpdateCount;
    emit stateChanged();
}

QQuickItem *UnifiedTooltipPresenter::bubbleFor(QQuickWindow *window) const
{
    for (const auto &bubble : m_bubbles) {
        if (bubble && bubble->window() == window)
            return bubble.data();
    }
    return nullptr;
}

void UnifiedTooltipPresenter::updateRenderedContentIfNeeded(QQuickItem *bubble, const UnifiedTooltipContent &content)
{
    if (m_renderedBubble.data() == bubble && m_renderedContent == content)
        return;
    if (bubble)
        bubble->setProperty("content", content.toVariantMap());
    m_renderedBubble = bubble;
    m_renderedContent = content;
    // The measured size belongs to one bubble and one content; the cache compares only the
    // content, so a change of bubble must clear it here.
    m_cachedContent.reset();
    m_cachedSize.reset();
}

QSizeF UnifiedTooltipPresenter::fittingSize(QQuickItem *bubble, const UnifiedTooltipContent &content)
{
    if (m_cachedContent == content && m_cachedSize)
        return *m_cachedSize;
    // This fallback is not cached, so it never stands in for a real measurement.
    if (!bubble)
        return {minimumWidth, minimumHeight};
    const QSizeF size = minimumFittingSize({bubble->implicitWidth(), bubble->implicitHeight()});
    m_cachedContent = content;
    m_cachedSize = size;
    return size;
}

QSizeF UnifiedTooltipPresenter::minimumFittingSize(QSizeF measured)
{
    return {std::max(measured.width(), minimumWidth), std::max(measured.height(), minimumHeight)};
}

std::optional<QRectF> UnifiedTooltipPresenter::sourceRect(QQuickItem *sourceItem)
{
    if (!sourceItem->window())
        return std::nullopt;
    // The anchor fills the view it decorates, so its parent is the source.
    QQuickItem *source = sourceItem->parentItem() ? sourceItem->parentItem() : sourceItem;
    return source->mapRectToScene(source->boundingRect());
}

QRectF UnifiedTooltipPresenter::containerFrame(QQuickItem *sourceItem)
{
    QQuickWindow *window = sourceItem->window();
    return window ? QRectF(0, 0, window->width(), window->height()) : QRectF();
}

// A 100 × 30 tooltip for a source at (380, 200) of 40 × 20 in an 800 × 600 container gets x = 400
// − 50 = 350 and, as there is room above, y = 200 − 6 − 30 = 164. Without a source it stays at the
// origin.
QRectF UnifiedTooltipPresenter::panelFrame(QSizeF size, std::optional<QRectF> source, QRectF container,
                                           Placement placement, std::optional<QRectF> contentLayout)
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (!source)
        return {0, 0, w, h};
    const QRectF s = *source;
    const QRectF c = container;

    // Centred on the source, kept inside the container; the right margin wins.
    const qreal x = std::min(c.right() - w - margin, std::max(s.center().x() - w / 2, c.left() + margin));
    const qreal lowestTop = c.bottom() - margin - h; // lowest top that keeps the bottom margin

    qreal y = 0;
    if (placement == Titlebar) {
        // With the container's top at 0, a source ending at 40 gives max(48, 64) = 64, so the
        // tooltip stays below the title bar band.
        qreal top = std::max(s.bottom() + margin, c.top() + titlebarBand);
        if (contentLayout && !contentLayout->isEmpty())
            top = std::max(top, contentLayout->top() + margin);
        // In a container too short for both margins the bounds would be reversed, which std::clamp
        // does not allow; the bottom margin then wins.
        y = lowestTop < c.top() + margin ? lowestTop : std::clamp(top, c.top() + margin, lowestTop);
        return {x, y, w, h};
    }

    const bool nearTop = s.top() < c.top() + nearTopBand;
    const qreal above = s.top() - gap - h;
    const bool aboveFits = above >= c.top() + margin;
    const qreal below = s.bottom() + (nearTop ? nearTopGap : gap);
    // Away from the top the order is above, then below, held to the lowest allowed top. Near the
    // top it is below with the wider gap, then above, then the lowest allowed top.
    if (!nearTop)
        y = aboveFits ? above : std::min(below, lowestTop);
    else if (below <= lowestTop)
        y = below;
    else
        y = aboveFits ? above : lowestTop;
    return {x, y, w, h};
}

QVariant UnifiedTooltipPresenter::visibleFrameOrNull() const
{
    return m_visibleFrame ? QVariant(*m_visibleFrame) : QVariant();
}
