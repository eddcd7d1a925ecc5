#pragma once

#include "ChatHarness.h"

#include "Features/Attachments/ImageReviewRun/ImageReviewChunkRun.h"

#include <memory>

// A batch turn's run in a chat controller on the scripted gateway, and one
// chunk run of it whose answer is kept once it comes.
struct ChunkHarness : ChatHarness
{
    QString key = QStringLiteral("agent:main:image-review-batch-0000");
    Turn turn;
    std::unique_ptr<ImageReviewChunkRun> chunk;
    std::optional<ImageReviewChunkAnswer> answer;

    ChunkHarness()
    {
        turn = startTurn(ChatRunPhase::of(ChatRunPhase::Case::preparing));
        ChatRunState run = turn.run;
        run.executionKind = ChatRunExecutionKind::localImageReviewBatch;
        tasks().removeRun(turn.reply.id);
        tasks().registerRun(run);
    }

    void start(const QString &modelOverride = {})
    {
        chunk = std::make_unique<ImageReviewChunkRun>(chat, nullptr);
        chunk->run(key, QStringLiteral("prompt"), turn.reply.id, modelOverride).then([this](ImageReviewChunkAnswer a) {
            answer = a;
        });
        settle();
    }
    ChatRunState run() const { return *chat.taskState()->run(turn.reply.id); }
    QString idempotencyKey() const { return run().gatewayBinding.idempotencyKey; }
    void emitEvent(const GatewayChatEvent &event)
    {
        gateway->hub->broadcast(event);
        settle();
    }
    // The gateway's record of a run that completed with `reply`, for reconciliation.
    void scriptCompletedRun(const QString &runId, const QString &reply)
    {
        const QDateTime start = run().gatewayBinding.startedAt;
        GatewayChatRunStatusSnapshot status;
        status.runId = runId;
        status.state = GatewayChatRunState::completed;
        status.startedAt = start;
        status.endedAt = start.addSecs(20);
        gateway->statuses.push_back(status);
        GatewayChatRecoverySnapshot history;
        history.assistantMessages = {{reply, start.addSecs(19), QStringLiteral("entry-a"), std::nullopt}};
        gateway->histories.push_back(history);
    }
};
