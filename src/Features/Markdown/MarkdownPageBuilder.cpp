/*
 * Builds HTML on the pool's thread and emits the results from the builder's own. request() keeps a
 * view's newest request and starts drain() unless one is queued or running for that view; drain()
 * then builds until nothing waits, so three requests arriving during one build cost one more
 * build. m_lock guards m_waiting and m_draining, which both threads touch.
 */
#include "Features/Markdown/MarkdownPageBuilder.h"

#include "Features/Markdown/MarkdownHTML.h"

#include <QMutexLocker>

MarkdownPageBuilder::MarkdownPageBuilder(QObject *parent)
    : QObject(parent)
{
    // One thread keeps builds in order and leaves the other cores to the app.
    m_pool.setMaxThreadCount(1);
}

MarkdownPageBuilder::~MarkdownPageBuilder()
{
    {
        // With nothing left waiting, the pool finishes after at most the build under way.
        QMutexLocker locker(&m_lock);
        m_waiting.clear();
    }
    m_pool.waitForDone();
}

void MarkdownPageBuilder::request(QObject *view, const Request &request)
{
    if (!view)
        return;
    if (!m_watched.contains(view)) {
        m_watched.insert(view);
        connect(view, &QObject::destroyed, this, [this, view] {
            m_watched.remove(view);
            QMutexLocker locker(&m_lock);
            m_waiting.remove(view);
        });
    }
    QMutexLocker locker(&m_lock);
    m_waiting.insert(view, Waiting{view, request});
    if (m_draining.contains(view))
        return;
    m_draining.insert(view);
    m_pool.start([this, view] { drain(view); });
}

void MarkdownPageBuilder::drain(const QObject *view)
{
    for (;;) {
        Waiting next;
        {
            QMutexLocker locker(&m_lock);
            const auto it = m_waiting.find(view);
            if (it == m_waiting.end()) {
                // Unmarked under the lock that found nothing waiting, so a request arriving next
                // starts a new drain instead of being stranded.
                m_draining.remove(view);
                return;
            }
            next = std::move(*it);
            m_waiting.erase(it);
        }
        const Result result = build(next.request);
        QMetaObject::invokeMethod(
            this,
            [this, target = next.view, result] {
                if (target)
                    Q_EMIT built(target, result);
            },
            Qt::QueuedConnection);
    }
}

MarkdownPageBuilder::Result MarkdownPageBuilder::build(const Request &request)
{
    // A full page leaves the body empty; a body with alsoBuildPage fills both.
    Result result{request.generation, request.content, request.dark, request.fullPage, {}, {}};
    if (!request.fullPage)
        result.body = MarkdownHTML::convertMarkdown(request.content);
    if (request.fullPage || request.alsoBuildPage)
        result.page = MarkdownHTML::buildHTML(request.content, request.dark, request.scriptNonce);
    return result;
}
