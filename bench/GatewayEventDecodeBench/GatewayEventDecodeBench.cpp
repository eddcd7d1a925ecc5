// Decoding and dispatching a recorded stream of gateway `chat` and `agent`
// frames, against a bare QJsonDocument::fromJson of the same frames.

#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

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

qint64 bareParseNs(const QStringList &frames)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype keys = 0;
    for (const QString &frame : frames)
        keys += QJsonDocument::fromJson(frame.toUtf8()).object().size();
    const qint64 elapsed = timer.nsecsElapsed();
    return keys > 0 ? elapsed : 0;
}

qint64 decodeAndDispatchNs(GatewayClient &client, const QStringList &frames, const QString &runId, const QString &sessionKey)
{
    const auto stream = client.subscribeToEvents(QStringLiteral("BENCH"), runId, sessionKey);
    client.bindEventSubscription(QStringLiteral("BENCH"), runId, sessionKey);
    QElapsedTimer timer;
    timer.start();
    for (const QString &frame : frames)
        client.handleMessage(frame);
    const qint64 elapsed = timer.nsecsElapsed();
    return stream->isFinished() ? elapsed : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Per-event log lines would measure the console, not the decoder.
    QLoggingCategory::setFilterRules(QStringLiteral("com.orvane.installer.*=false"));
    QTemporaryDir home;
    HomeDirectory::setOverride(home.path());

    const QString runId = QStringLiteral("0F4E2A1B-0000-4000-8000-000000000001");
    const QString sessionKey = QStringLiteral("agent:main:3f0c1d2e-aaaa-bbbb-cccc-000000000000");
    const QStringList frames = recordedStream(runId, sessionKey);
    GatewayClient client(1, QString());

    qint64 bestBare = std::numeric_limits<qint64>::max();
    qint64 bestClient = std::numeric_limits<qint64>::max();
    for (int round = 0; round < rounds; ++round) {
        bestBare = std::min(bestBare, bareParseNs(frames));
        bestClient = std::min(bestClient, decodeAndDispatchNs(client, frames, runId, sessionKey));
        QCoreApplication::processEvents();
    }
    std::printf("frames: %d (chat deltas, agent tool events, one final)\n", int(frames.size()));
    std::printf("bare QJsonDocument::fromJson: %.2f ms (%.2f us/frame)\n", bestBare / 1e6, bestBare / 1e3 / frames.size());
    std::printf("decode and dispatch:          %.2f ms (%.2f us/frame)\n", bestClient / 1e6, bestClient / 1e3 / frames.size());
    std::printf("ratio decode+dispatch / bare parse: %.2f\n", double(bestClient) / double(bestBare));
    return 0;
}
