/*
 * Turns the caller's state updates, handle drags and pane width requests into one rail width and
 * one content width that a view can bind to. apply() compares each update with the stored state
 * and hands the outcome to setSidebarExpanded(), which either jumps through setSidebarWidth() or
 * runs animateSidebarWidth(). Drags and direct changes stop a running animation and raise
 * m_generation, so its end handler does nothing. Layout passes are ignored until the first
 * setSidebarExpanded() call has placed the sidebar.
 */
#include "Features/Workspace/Inspector/RightInspectorSplitController.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

RightInspectorSplitController::RightInspectorSplitController(QObject *parent) : QObject(parent) {}

void RightInspectorSplitController::setBoundsWidth(double width)
{
    if (m_boundsWidth == width)
        return;
    m_boundsWidth = width;
    Q_EMIT boundsWidthChanged();
    layOut();
}

// Every layout pass (a window resize above all) brings the rail back in line.
void RightInspectorSplitController::layOut()
{
    // A running animation owns the rail, so a pass that comes meanwhile moves nothing.
    if (m_hasAppliedInitialLayout && !m_isAnimating)
        setSidebarWidth(m_isSidebarExpanded ? resolvedSidebarWidth() : 0);
}

double RightInspectorSplitController::resolvedSidebarWidth() const
{
    if (m_boundsWidth <= 0)
        return m_sidebarWidth;
    // With limits 240 to 420 and a preferred 400, an area of 1000 gives 400 and one of 800 leaves
    // 320. An area of 700 leaves 220, under the minimum, so the sidebar gets 0.
    const double upper = std::min(std::max(m_boundsWidth - contentMinWidth, 0.0), m_maxSidebarWidth);
    if (upper < m_minSidebarWidth)
        return 0;
    return std::min(std::max(m_sidebarWidth, m_minSidebarWidth), upper);
}

double RightInspectorSplitController::clampedSidebarWidth(double proposed) const
{
    // While the area width is unknown, the maximum stands in for the room, so the limits still
    // apply.
    const double room = m_boundsWidth > 0 ? std::max(m_boundsWidth - contentMinWidth, 0.0) : m_maxSidebarWidth;
    const double upper = std::min(room, m_maxSidebarWidth);
    if (upper < m_minSidebarWidth)
        return 0;
    return std::min(std::max(proposed, m_minSidebarWidth), upper);
}

void RightInspectorSplitController::setRailWidth(double width)
{
    if (m_railWidth == width)
        return;
    m_railWidth = width;
    Q_EMIT railWidthChanged();
}

void RightInspectorSplitController::setContentWidth(double width)
{
    if (m_sidebarContentWidth == width)
        return;
    m_sidebarContentWidth = width;
    Q_EMIT sidebarContentWidthChanged();
}

bool RightInspectorSplitController::isSidebarWidthApplied(double width) const
{
    const double w = std::max(width, 0.0);
    if (std::abs(m_railWidth - w) > layoutEpsilon)
        return false;
    return w <= 0 || std::abs(m_sidebarContentWidth - w) <= layoutEpsilon;
}

void RightInspectorSplitController::setSidebarWidth(double width)
{
    const double w = std::max(width, 0.0);
    // This comes before the early return because an animation may already have brought the rail to
    // `w` while the handle still shows the old state.
    if (m_isHandleVisible != (w > 0)) {
        m_isHandleVisible = w > 0;
        Q_EMIT handleVisibleChanged();
    }
    if (isSidebarWidthApplied(w))
        return;
    setRailWidth(w);
    // Closed, the content keeps its last width.
    if (w > 0)
        setContentWidth(w);
}

void RightInspectorSplitController::stopAnimation()
{
    // Deletion waits for the event loop, so a stop reached from one of the animation's own signals
    // does not free it mid-call.
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
    }
}

void RightInspectorSplitController::animateSidebarWidth(double target, const Completion &completion)
{
    const double start = m_railWidth;
    // Raising the counter makes the previous animation's end handler stale, so its completion
    // never runs.
    const qint64 generation = ++m_generation;
    const double t = std::max(target, 0.0);
    stopAnimation();
    m_isAnsweringRequest = false;
    // Without an area there is nothing to animate in; the completion runs before this returns.
    if (m_boundsWidth <= 0) {
        setSidebarWidth(t);
        m_isAnimating = false;
        if (completion)
            completion();
        return;
    }
    m_isAnimating = true;
    // Growing, the content takes its final width at once; shrinking, it keeps its width until the
    // end. Either way it does not change on each frame.
    if (t >= start)
        setContentWidth(t);
    else if (m_sidebarContentWidth <= 0)
        setContentWidth(std::max(m_sidebarWidth, m_minSidebarWidth));

    auto *animation = new QVariantAnimation(this);
    animation->setDuration(int(animationDuration.count()));
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(start);
    animation->setEndValue(t);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setRailWidth(value.toDouble());
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation, generation, t, completion] {
        animation->deleteLater();
        if (m_generation != generation)
            return;
        m_isAnimating = false;
        m_isAnsweringRequest = false;
        // setSidebarWidth() accepts a rail within 0.5 of the target; this lands it exactly.
        setRailWidth(t);
        setSidebarWidth(t);
        if (completion)
            completion();
    });
    m_animation = animation;
    animation->start();
}

void RightInspectorSplitController::setSidebarExpanded(bool expanded, bool animated, const Completion &completion)
{
    const double target = expanded ? resolvedSidebarWidth() : 0;
    // The first call places the sidebar at once, even when animation was asked for, and lets
    // layOut() work from then on.
    if (!m_hasAppliedInitialLayout) {
        setSidebarWidth(target);
        m_hasAppliedInitialLayout = true;
        if (completion)
            completion();
        return;
    }
    if (animated) {
        animateSidebarWidth(target, completion);
        return;
    }
    ++m_generation;
    stopAnimation();
    m_isAnimating = false;
    m_isAnsweringRequest = false;
    setSidebarWidth(target);
    if (completion)
        completion();
}

void RightInspectorSplitController::setSidebarContentFrozen(bool frozen)
{
    if (m_isSidebarContentFrozen == frozen)
        return;
    m_isSidebarContentFrozen = frozen;
    Q_EMIT sidebarContentFrozenChanged();
}

void RightInspectorSplitController::update(bool isSidebarExpanded, double sidebarWidth, double minSidebarWidth,
                                           double maxSidebarWidth, int expandRequestId, int collapseRequestId)
{
    apply({isSidebarExpanded, sidebarWidth, minSidebarWidth, maxSidebarWidth, expandRequestId, collapseRequestId});
}

void RightInspectorSplitController::apply(const Update &update)
{
    // Taken before the new limits are stored, to tell below whether they moved the resolved width.
    const double previousResolved = resolvedSidebarWidth();
    const bool wasExpanded = m_isSidebarExpanded;
    // Any id that differs from the last one is a request. The ids are stored ahead of the early
    // returns, so each request counts once; both start at 0, so a first update carrying 0 asks for
    // nothing.
    const bool expandRequested = update.expandRequestId != m_lastExpandRequestId;
    const bool collapseRequested = update.collapseRequestId != m_lastCollapseRequestId;
    m_lastExpandRequestId = update.expandRequestId;
    m_lastCollapseRequestId = update.collapseRequestId;

    const bool refreshAfterClosing =
        m_hasAppliedInitialLayout && ((wasExpanded && !update.isSidebarExpanded) || collapseRequested);
    // Closing freezes the content until the completion refreshes it; other updates thaw it, except
    // while a closing animation runs.
    if (refreshAfterClosing)
        setSidebarContentFrozen(true);
    else if (!(m_isAnimating && !wasExpanded))
        refreshSidebar();

    // A local width outranks the caller's until the caller repeats it: after a drag to 350, an
    // update saying 300 keeps 350, one saying 350 ends the override, and a later 300 is followed.
    if (m_locallyManagedSidebarWidth && std::abs(update.sidebarWidth - *m_locallyManagedSidebarWidth) <= layoutEpsilon)
        m_locallyManagedSidebarWidth.reset();
    m_sidebarWidth = m_locallyManagedSidebarWidth.value_or(update.sidebarWidth);
    m_minSidebarWidth = update.minSidebarWidth;
    m_maxSidebarWidth = update.maxSidebarWidth;

    // When both ids change in one update, the expand request wins and the collapse is spent.
    if (expandRequested) {
        m_isSidebarExpanded = true;
        setSidebarExpanded(true, m_hasAppliedInitialLayout, [this] {
            refreshSidebar();
            Q_EMIT sidebarExpandFinished();
        });
        // Set after the call, since animateSidebarWidth() clears the flag; it stays false when the
        // change was immediate.
        m_isAnsweringRequest = m_isAnimating;
        return;
    }
    // A disagreeing caller does not cut a running transition short.
    if (m_isAnimating && update.isSidebarExpanded != m_isSidebarExpanded)
        return;
    if (collapseRequested) {
        m_isSidebarExpanded = false;
        setSidebarExpanded(false, m_hasAppliedInitialLayout, [this] {
            refreshSidebar();
            Q_EMIT sidebarCollapseFinished();
        });
        m_isAnsweringRequest = m_isAnimating;
        return;
    }
    // An update that agrees with a requested transition lets it finish and
    // report; cutting it short would leave the caller opening or closing for good.
    if (m_isAnsweringRequest && update.isSidebarExpanded == m_isSidebarExpanded)
        return;

    m_isSidebarExpanded = update.isSidebarExpanded;
    Completion completion;
    if (refreshAfterClosing) {
        completion = [this] {
            refreshSidebar();
            Q_EMIT sidebarCollapseFinished();
        };
    }
    setSidebarExpanded(update.isSidebarExpanded, update.isSidebarExpanded != wasExpanded, completion);
    if (!(wasExpanded && update.isSidebarExpanded && m_hasAppliedInitialLayout))
        return;
    const double resolved = resolvedSidebarWidth();
    if (std::abs(resolved - previousResolved) > layoutEpsilon)
        animateSidebarWidth(resolved, {});
    else if (!m_isAnimating)
        setSidebarWidth(resolved);
}

void RightInspectorSplitController::beginDrag()
{
    if (!m_isSidebarExpanded)
        return;
    // A drag takes over from a running animation and starts at the width on screen, not at the
    // preferred one.
    ++m_generation;
    stopAnimation();
    m_isAnimating = false;
    m_isAnsweringRequest = false;
    m_dragStartSidebarWidth = m_railWidth;
}

// The travel counts from the drag's start, so each call works from the same base: from 300, a
// travel of -50 gives 350 if there is room, and 100 gives the minimum of 240.
void RightInspectorSplitController::dragBy(double translation)
{
    if (!m_isSidebarExpanded)
        return;
    // Dragging left widens the sidebar.
    const double width = clampedSidebarWidth(m_dragStartSidebarWidth - translation);
    takeLocalWidth(width);
    setSidebarWidth(width);
}

void RightInspectorSplitController::endDrag()
{
    if (!m_isSidebarExpanded)
        return;
    const double width = clampedSidebarWidth(m_railWidth);
    takeLocalWidth(width);
    setSidebarWidth(width);
    m_dragStartSidebarWidth = 0;
}

void RightInspectorSplitController::takeLocalWidth(double width)
{
    m_locallyManagedSidebarWidth = width;
    m_sidebarWidth = width;
}

void RightInspectorSplitController::animateToRequestedWidth(double width)
{
    // The width is stored unclamped and limited by resolvedSidebarWidth(); while the sidebar is
    // closed it waits for the next opening.
    takeLocalWidth(width);
    if (m_isSidebarExpanded && m_hasAppliedInitialLayout)
        animateSidebarWidth(resolvedSidebarWidth(), {});
    else
        layOut();
}

RightInspectorSidebarWidthCoordinator RightInspectorSplitController::sidebarWidthCoordinator()
{
    // The QPointer lets the callback outlive the controller; it then does nothing.
    return {[self = QPointer(this)](double width) {
        if (self)
            self->animateToRequestedWidth(width);
    }};
}
