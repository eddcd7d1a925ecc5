#pragma once

#include "GatewayDeltaFrameReader.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <variant>

// The gateway's frames, read and handed on in the order they came. A short
// frame is read on the spot. A long one (a streamed reply of megabytes, a
// large history) is read on a worker, so the window goes on meanwhile; the
// frames behind it wait for their turn.
class GatewayInbox : public QObject
{
    Q_OBJECT

public:
    // A frame as read: a streamed chat delta, else the whole JSON document.
    using ReadFrame = std::variant<GatewayDeltaFrameReader::Delta, QJsonDocument>;
    // Gets every frame pushed, in order, with the tag it was pushed with.
    using Deliver = std::function<void(const ReadFrame &frame, quint64 tag)>;

    // Frames that may be longer than this (in UTF-8) are read on a worker.
    static constexpr qsizetype longFrameBytes = qsizetype(GatewayDeltaFrameReader::defaultLargestFrameBytes);

    explicit GatewayInbox(Deliver deliver, QObject *parent = nullptr);

    void push(const QString &text, quint64 tag);
    void push(const QByteArray &utf8, quint64 tag);

    // Reads a frame here and now.
    ReadFrame read(const QString &text);
    ReadFrame read(const QByteArray &utf8);

private:
    using Frame = std::variant<QString, QByteArray>;
    struct Waiting
    {
        Frame frame;
        quint64 tag = 0;
    };

    static bool isLong(const Frame &frame);
    static ReadFrame readOnWorker(const Frame &frame);
    ReadFrame readHere(const Frame &frame);
    void push(Frame frame, quint64 tag);
    QCoro::Task<void> deliverWaiting();

    Deliver m_deliver;
    std::deque<Waiting> m_waiting;
    bool m_delivering = false;
    // Reused for every short text frame: a streamed reply sends many.
    QByteArray m_utf8Frame;
    GatewayDeltaFrameReader m_deltaFrameReader;
};
