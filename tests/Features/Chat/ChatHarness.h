/*
 * Wires a real ChatViewModel to test doubles so that chat runs can be played without a gateway or
 * real time. A test usually puts a run in place with startTurn, scripts the gateway's answers,
 * moves time with advance, and then looks at the task state, the runtime messages or the
 * dashboard. Tasks resume only when the pending events are run, so a test that acts without
 * advance calls settle itself.
 */
#pragma once

#include "ChatTestDoubles.h"
#include "FakeChatRunClock.h"
#include "PendingEvents.h"
#include "TestHome.h"

#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QTest>

// A chat controller on a fake clock, a scripted gateway and an in-memory
// dashboard, with its in-flight file in a temporary home.
struct ChatHarness
{
    // Members are built in this order and destroyed in reverse. The home has to exist before
    // defaultFilePath is asked for the store's path, and the clock and dashboard come before the
    // objects that are given them.
    TestHome home;
    FakeChatRunClock clock;
    std::shared_ptr<ScriptedChatGateway> gateway = std::make_shared<ScriptedChatGateway>();
    FakeDashboard dashboard;
    ChatRunLifecycleCoordinator *coordinator = new ChatRunLifecycleCoordinator(clock);
    InFlightRunStore *store = new InFlightRunStore(InFlightRunStore::defaultFilePath());
    ChatViewModel chat{dashboard.links(), nullptr, nullptr, coordinator, store};

    ChatHarness()
    {
        chat.setGatewayPort(gateway);
    }

    TaskActivityState &tasks() { return *chat.taskState(); }
    ChatRuntimeState &runtime() { return *chat.runtimeState(); }

    // Moves the clock and lets woken tasks run.
    void advance(double seconds)
    {
        clock.advance(seconds);
        settle();
    }
    static void settle() { PendingEvents::runChains(); }

    // Copies taken at the start. Later changes to the reply are seen through liveMessage, not
    // here.
    struct Turn
    {
        ChatRunState run;
        ChatMessage reply;
    };

    // A user message and its reply in the agent's open chat, with a registered run.
    Turn startTurn(ChatRunPhase phase = ChatRunPhase::of(ChatRunPhase::Case::streaming),
                   ChatRunPlacement placement = ChatRunPlacement::foreground, const QString &agentId = "main",
                   std::optional<QUuid> sessionId = std::nullopt, bool openChat = true)
    {
        const QUuid session = sessionId.value_or(QUuid::createUuid());
        ChatMessage question;
        question.id = QUuid::createUuid();
        question.content = QStringLiteral("question");
        question.idempotencyKey = QStringLiteral("idem-%1").arg(question.id.toString(QUuid::WithoutBraces));
        ChatMessage reply;
        reply.id = QUuid::createUuid();
        reply.role = ChatMessage::ChatRole::assistant;
        reply.agentId = agentId;
        reply.agentEmoji = QStringLiteral("🦊");
        reply.taskStatus = ChatMessage::TaskStatus::loading;
        // The reply shares the question's key, and the run's binding carries it too, so the three
        // can be matched.
        reply.idempotencyKey = question.idempotencyKey;

        ChatRunState run;
        run.identity = {reply.id, agentId, session};
        run.startedAt = clock.now();
        run.gatewayBinding = {QStringLiteral("agent:%1:%2").arg(agentId, session.toString(QUuid::WithoutBraces)),
                              *question.idempotencyKey, clock.now(), QStringLiteral("run-%1").arg(reply.id.toString(QUuid::WithoutBraces).left(8)),
                              7};
        run.placement = placement;
        run.phase = phase;
        tasks().registerRun(run);

        // An open chat is extended in the runtime, keeping messages from earlier turns. Otherwise
        // the two messages go only to the stored session and the runtime list is left alone.
        if (openChat) {
            dashboard.openSessions.insert(agentId, session);
            QList<ChatMessage> live = runtime().messages(agentId);
            live << question << reply;
            runtime().setMessages(agentId, live);
        } else {
            dashboard.sessions[session] << question << reply;
        }
        return {run, reply};
    }

    // The id must belong to a message that chat can find.
    ChatMessage liveMessage(const QUuid &id) const { return *chat.findMessage(id); }
};
