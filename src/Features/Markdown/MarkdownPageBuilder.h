#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

// Builds Markdown pages and bodies on one worker thread. At most one request
// per view waits: a newer request of a view replaces the one still waiting,
// so a fast-streaming answer never piles up builds nobody will show.
class MarkdownPageBuilder : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        int generation = 0;
        QString content;
        bool dark = false;
        // A whole page (for a reload) rather than a body to swap in.
        bool fullPage = false;
        // For a body: build the whole page too, for the page cache.
        bool alsoBuildPage = false;
        QString scriptNonce;
    };

    struct Result
    {
        int generation = 0;
        QString content;
        bool dark = false;
        bool fullPage = false;
        QString page;
        QString body;
    };

    explicit MarkdownPageBuilder(QObject *parent = nullptr);
    ~MarkdownPageBuilder() override;

    void request(QObject *view, const Request &request);
    // The worker; tests hold it busy to line requests up.
    QThreadPool *pool() { return &m_pool; }

Q_SIGNALS:
    // On the main thread, only while the view still exists.
    void built(QObject *view, const MarkdownPageBuilder::Result &result);

private:
    struct Waiting
    {
        QPointer<QObject> view;
        Request request;
    };

    void drain(const QObject *view);
    static Result build(const Request &request);

    QThreadPool m_pool;
    QMutex m_lock;
    QHash<const QObject *, Waiting> m_waiting;
    QSet<const QObject *> m_draining;
    QSet<const QObject *> m_watched;
};
