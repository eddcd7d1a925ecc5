/*
 * Reads incoming frames and hands them to one callback in arrival order, even when some are parsed
 * on a worker thread. A short frame that arrives with nothing in progress is read and delivered at
 * once; the rest go to m_waiting, which a single deliverWaiting coroutine drains. m_delivering
 * marks that coroutine as running and keeps later frames behind earlier ones.
 */
#include "GatewayInbox.h"

#include <QPointer>
#include <QStringEncoder>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

GatewayInbox::ReadFrame readWith(GatewayDeltaFrameReader &deltaReader, const QByteArray &utf8)
{
    if (std::optional<GatewayDeltaFrameReader::Delta> delta = deltaReader.read(utf8))
        return *std::move(delta);
    return QJsonDocument::fromJson(utf8);
}

} // namespace

GatewayInbox::GatewayInbox(Deliver deliver, QObject *parent)
    : QObject(parent)
    , m_deliver(std::move(deliver))
{
}

void GatewayInbox::push(const QString &text, quint64 tag)
{
    push(Frame(text), tag);
}

void GatewayInbox::push(const QByteArray &utf8, quint64 tag)
{
    push(Frame(utf8), tag);
}

void GatewayInbox::push(Frame frame, quint64 tag)
{
    // A short frame queues too while the drain runs, or it would overtake a long one still on the
    // worker.
    if (!m_delivering && !isLong(frame)) {
        m_deliver(readHere(frame), tag);
        return;
    }
    m_waiting.push_back({std::move(frame), tag});
    if (!m_delivering)
        deliverWaiting();
}

QCoro::Task<void> GatewayInbox::deliverWaiting()
{
    const QPointer<GatewayInbox> self(this);
    m_delivering = true;
    while (!m_waiting.empty()) {
        const Waiting next = m_waiting.front();
        ReadFrame frame;
        if (isLong(next.frame)) {
            frame = co_await QtConcurrent::run(&GatewayInbox::readOnWorker, next.frame);
            // The inbox may have been destroyed during the wait, so no member is touched before
            // this check.
            if (!self)
                co_return;
        } else {
            frame = readHere(next.frame);
        }
        m_waiting.pop_front();
        m_deliver(frame, next.tag);
        if (!self)
            co_return;
    }
    m_delivering = false;
}

GatewayInbox::ReadFrame GatewayInbox::read(const QString &text)
{
    return readHere(Frame(text));
}

GatewayInbox::ReadFrame GatewayInbox::read(const QByteArray &utf8)
{
    return readHere(Frame(utf8));
}

bool GatewayInbox::isLong(const Frame &frame)
{
    // A text over a third of the limit counts as long without being encoded first, even if it is
    // plain ASCII.
    if (const auto *text = std::get_if<QString>(&frame))
        return text->size() > longFrameBytes / 3; // at most three UTF-8 bytes per UTF-16 unit
    return std::get<QByteArray>(frame).size() > longFrameBytes;
}

GatewayInbox::ReadFrame GatewayInbox::readHere(const Frame &frame)
{
    if (const auto *utf8 = std::get_if<QByteArray>(&frame))
        return readWith(m_deltaFrameReader, *utf8);
    const QString &text = std::get<QString>(frame);
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace gives an upper bound, so the buffer is cut to the bytes really written below.
    m_utf8Frame.resize(encoder.requiredSpace(text.size()));
    const char *end = encoder.appendToBuffer(m_utf8Frame.data(), text);
    m_utf8Frame.resize(end - m_utf8Frame.constData());
    return readWith(m_deltaFrameReader, m_utf8Frame);
}

GatewayInbox::ReadFrame GatewayInbox::readOnWorker(const Frame &frame)
{
    const auto *text = std::get_if<QString>(&frame);
    const QByteArray utf8 = text ? text->toUtf8() : std::get<QByteArray>(frame);
    // A reader of its own keeps the worker off m_deltaFrameReader, which readHere uses on the
    // inbox's side.
    GatewayDeltaFrameReader deltaReader(std::size_t(utf8.size()));
    return readWith(deltaReader, utf8);
}
