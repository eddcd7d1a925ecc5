/*
 * Tracks the inspector column through opening, open, closing and closed. reveal and hide only mark
 * a transition and raise a request number; expandFinished and collapseFinished settle it once the
 * movement is reported done. Apart from that, a detail width above zero also counts as expanded,
 * and off the chat page the column never does.
 */
#include "Features/Dashboard/Window/InspectorColumnState.h"

#include <algorithm>

InspectorColumnState::InspectorColumnState(QObject *parent) : QObject(parent) {}

void InspectorColumnState::setChatPageShowing(bool showing)
{
    if (m_chatPageShowing == showing)
        return;
    m_chatPageShowing = showing;
    Q_EMIT changed();
}

void InspectorColumnState::setDetailWidth(double width)
{
    const double clamped = std::max(0.0, width);
    if (m_detailWidth == clamped)
        return;
    m_detailWidth = clamped;
    Q_EMIT changed();
}

bool InspectorColumnState::isExpanded() const
{
    // A closing column still counts as expanded until collapseFinished; an opening one without
    // detail width does not count yet.
    return m_chatPageShowing && (m_settledOpen || m_detailWidth > 0);
}

bool InspectorColumnState::retainsContent() const
{
    return m_chatPageShowing && (m_settledOpen || m_detailWidth > 0 || m_isOpening || m_isClosing);
}

double InspectorColumnState::columnWidth() const
{
    const double ideal = retainsContent() ? m_browserWidth + m_detailWidth : 0;
    // Never falls below the default browser width, even when nothing is retained.
    return std::max(defaultBrowserWidth, ideal);
}

void InspectorColumnState::reveal()
{
    if (!m_chatPageShowing || m_settledOpen || m_isOpening)
        return;
    m_isClosing = false;
    m_isOpening = true;
    m_pendingCloseReset = false;
    // A number rather than a flag, so each new request differs from the one before.
    ++m_expandRequestId;
    Q_EMIT changed();
}

void InspectorColumnState::hide(bool resetEditor)
{
    if (!retainsContent()) {
        // Off the chat page a column left open stays open for the return.
        if (resetEditor)
            m_detailWidth = 0;
        m_isOpening = false;
        m_isClosing = false;
        m_pendingCloseReset = false;
        Q_EMIT changed();
        return;
    }
    // The detail width is kept while the column closes and is dropped in collapseFinished. A
    // second hide during the close can still ask for this, without starting another collapse.
    if (resetEditor)
        m_pendingCloseReset = true;
    if (m_isClosing) {
        Q_EMIT changed();
        return;
    }
    m_isOpening = false;
    m_isClosing = true;
    ++m_collapseRequestId;
    Q_EMIT changed();
}

void InspectorColumnState::toggle()
{
    if (isExpanded())
        hide(true);
    else
        reveal();
}

void InspectorColumnState::expandFinished()
{
    // A late report from an opening that hide has since cancelled is ignored.
    if (!m_isOpening)
        return;
    m_settledOpen = true;
    m_isOpening = false;
    m_isClosing = false;
    m_pendingCloseReset = false;
    Q_EMIT changed();
}

void InspectorColumnState::collapseFinished()
{
    if (!m_isClosing)
        return;
    const bool reset = m_pendingCloseReset;
    m_settledOpen = false;
    if (reset)
        m_detailWidth = 0;
    m_pendingCloseReset = false;
    m_isOpening = false;
    m_isClosing = false;
    Q_EMIT changed();
}

void InspectorColumnState::requestFilePreview(const QString &path,
                                              const std::function<void(const QVXFilePreviewRequest &)> &post)
{
    const bool wasClosed = !isExpanded();
    // Posted before reveal, with the state read beforehand, so the request tells whether the
    // column was closed when it was made. Off the chat page that is true, but reveal then does
    // nothing.
    post({path, wasClosed});
    if (wasClosed)
        reveal();
}
