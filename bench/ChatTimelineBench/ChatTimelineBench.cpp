// Timeline cost for a long chat: a full rebuild of 5,000 messages, and 1,000
// streamed deltas applied to the last row through the list model, each shown
// per operation and against one 60 Hz frame (16.7 ms).
#include "Features/Chat/Models/ChatTimelineSnapshot.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kMessages = 5000;
constexpr int kRebuilds = 5;
constexpr int kDeltas = 1000;
constexpr double kFrameMs = 1000.0 / 60.0;

QList<ChatMessage> makeChat(int count)
{
    QList<ChatMessage> messages;
    messages.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = i % 2 ? QStringLiteral("Here is the plan (step %1). I wrote notes.md and docs/plan-%1.md; "
                                                 "see `report.md` and $x_%1$ for details.").arg(i)
                                : QStringLiteral("Question number %1: what changed?").arg(i);
        message.timestamp = QDateTime::currentDateTimeUtc();
        messages.append(message);
    }
    ChatMessage pending;
    pending.id = QUuid::createUuid();
    pending.role = ChatMessage::ChatRole::assistant;
    pending.taskStatus = ChatMessage::TaskStatus::loading;
    messages.append(pending);
    return messages;
}

void report(const char *name, double totalMs, int operations)
{
    const double perOp = totalMs / operations;
    std::printf("%-34s %10.3f ms/op  %8.3f frames/op  (%d ops)\n", name, perOp, perOp / kFrameMs, operations);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir workspace;
    QFile(workspace.filePath(QStringLiteral("notes.md"))).open(QIODevice::WriteOnly);
    QDir(workspace.path()).mkpath(QStringLiteral("docs"));
    const std::optional<QString> root = workspace.path();
    const QList<ChatMessage> messages = makeChat(kMessages);

    QElapsedTimer timer;
    timer.start();
    qsizetype rows = 0;
    for (int i = 0; i < kRebuilds; ++i)
        rows += ChatTimelineSnapshot::build(messages, {}, {}, std::nullopt, false, root).messageRows.size();
    report("rebuild 5,000-message timeline", timer.nsecsElapsed() / 1e6, kRebuilds);

    ChatTimelineListModel model;
    ChatTimelineSnapshotCache::Inputs inputs{messages, std::nullopt, root, {}, {}, std::nullopt, false};
    model.update(inputs);
    const QUuid last = messages.last().id;
    QString draft;
    timer.restart();
    for (int i = 0; i < kDeltas; ++i) {
        draft += QStringLiteral("token%1 ").arg(i);
        inputs.activeStreamStatesByMessageId.insert(last, ChatActiveStreamState{last, draft, {}});
        model.update(inputs);
    }
    report("streamed delta on the last row", timer.nsecsElapsed() / 1e6, kDeltas);
    std::printf("rows built: %lld, model rows: %d\n", static_cast<long long>(rows / kRebuilds), model.rowCount());
    return 0;
}
