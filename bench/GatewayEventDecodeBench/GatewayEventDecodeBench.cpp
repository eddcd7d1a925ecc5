// Decoding and dispatching a recorded stream of gateway `chat` and `agent`
// frames, against a bare QJsonDocument::fromJson of the same frames. The
// client logs as the app ships it (no logging rules); medians of five rounds.
// Every event is taken from the subscriber's stream, as the chat turn does.

#include "BenchFigure.h"

#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr int frameCount = 10000;
constexpr int rounds = 5;

QString frameText(const QJsonObject &frame)
{
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// A run as the gateway streams it: cumulative deltas with a tool call every tenth frame.
QStringList recordedStream(const QString &runId, const QString &sessionKey)
{
    QStringList frames;
    QString reply;
    for (int seq = 1; seq < frameCount; ++seq) {
        if (seq % 10 == 0) {
            const QJsonObject data{{"toolCallId", QStringLiteral("call_%1").arg(seq)}, {"name", "read"}, {"phase", "result"},
                                   {"path", QStringLiteral("src/file_%1.cpp").arg(seq)}};
            frames.append(frameText({{"type", "event"}, {"event", "agent"}, {"seq", seq},
                                     {"payload", QJsonObject{{"runId", runId}, {"sessionKey", sessionKey}, {"idempotencyKey", runId},
                                                             {"stream", "tool"}, {"seq", seq}, {"data", data}}}}));
            continue;
        }
        reply += QStringLiteral("word%1 ").arg(seq % 97);
        if (reply.size() > 2000)
            reply = reply.right(1000);
        const QJsonObject message{{"role", "assistant"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", reply}}}},
                                  {"timestamp", 1767261000000.0 + seq}};
        frames.append(frameText({{"type", "event"}, {"event", "chat"}, {"seq", seq},
                                 {"payload", QJsonObject{{"state", "delta"}, {"runId", runId}, {"sessionKey", sessionKey},
                                                         {"idempotencyKey", runId}, {"seq", seq}, {"message", message}}}}));
    }
    const QJsonObject message{{"role", "assistant"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", reply}}}}};
    frames.append(frameText({{"type", "event"}, {"event", "chat"},
                             {"payload", QJsonObject{{"state", "final"}, {"runId", runId}, {"sessionKey", sessionKey},
                                                     {"idempotencyKey", runId}, {"message", message}}}}));
    return frames;
}

// Bare parses and dispatches alternate block by block over the same frames, so
// a busy neighbour slows both alike.
struct RoundTimes
{
    qint64 bareNs = 0;
    qint64 dispatchNs = 0;
};

constexpr qsizetype blockFrames = 250;

qint64 bareParseNs(const QStringList &frames, qsizetype from, qsizetype to)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype keys = 0;
    for (qsizetype i = from; i < to; ++i)
        keys += QJsonDocument::fromJson(frames.at(i).toUtf8()).object().size();
    const qint64 elapsed = timer.nsecsElapsed();
    return keys > 0 ? elapsed : 0;
}

// The app's reader takes each event as it is posted; the bench takes it at once.
qint64 dispatchNs(GatewayClient &client, GatewayChatEventStream &stream, const QStringList &frames, qsizetype from,
                  qsizetype to)
{
    QElapsedTimer timer;
    timer.start();
    for (qsizetype i = from; i < to; ++i) {
        client.handleMessage(frames.at(i));
        while (stream.takeNext()) {
        }
    }
    return timer.nsecsElapsed();
}

RoundTimes timeRound(GatewayClient &client, const QStringList &frames, const QString &runId, const QString &sessionKey)
{
    const auto stream = client.subscribeToEvents(QStringLiteral("BENCH"), runId, sessionKey);
    client.bindEventSubscription(QStringLiteral("BENCH"), runId, sessionKey);
    RoundTimes times;
    for (qsizetype from = 0; from < frames.size(); from += blockFrames) {
        const qsizetype to = std::min(frames.size(), from + blockFrames);
        times.bareNs += bareParseNs(frames, from, to);
        times.dispatchNs += dispatchNs(client, *stream, frames, from, to);
    }
    if (!stream->isFinished())
        times.dispatchNs = 0;
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    HomeDirectory::setOverride(home.path());

    const QString sessionKey = QStringLiteral("agent:main:3f0c1d2e-aaaa-bbbb-cccc-000000000000");
    GatewayClient client(1, QString());

    // Each round streams a run of its own: an ended run's events are dropped unread.
    BenchFigure::Series figure;
    qsizetype frameTotal = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString runId = QStringLiteral("0F4E2A1B-0000-4000-8000-00000000000%1").arg(round);
        const QStringList frames = recordedStream(runId, sessionKey);
        frameTotal = frames.size();
        const RoundTimes times = timeRound(client, frames, runId, sessionKey);
        figure.add(double(times.dispatchNs) / 1e6, double(times.bareNs) / 1e6);
        QCoreApplication::processEvents();
    }
    std::fprintf(stderr, "frames: %d per round (chat deltas, agent tool events, one final), median of %d rounds\n",
                 int(frameTotal), rounds);
    BenchFigure::print("decode + dispatch of gateway frames (vs bare parse)", figure, "<= 1.3x");
    return 0;
}
