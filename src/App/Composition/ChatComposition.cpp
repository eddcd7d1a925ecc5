#include "App/Composition/ChatComposition.h"

#include "Features/Attachments/ImageReviewRun/LocalImageReviewBatchRun.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/Transcripts/StoppedRunTranscriptIsolation.h"
#include "Platform/HomeDirectory.h"

namespace {
StoppedRunIsolationOutcome isolateStoppedRun(const QString &sessionKey, const QString &idempotencyKey)
{
    using Kind = StoppedRunTranscriptIsolation::Outcome::Kind;
    const auto outcome = StoppedRunTranscriptIsolation::isolate(HomeDirectory::orvaneDirectory(), sessionKey,
                                                                idempotencyKey, {});
    switch (outcome.kind) {
    case Kind::isolated:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::isolated);
    case Kind::alreadyIsolated:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::alreadyIsolated);
    case Kind::sessionAdvanced:
        return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::skippedSessionAdvanced);
    case Kind::failed:
        break;
    }
    return StoppedRunIsolationOutcome::failure(outcome.message);
}
}

void connectChatToTranscripts(DashboardViewModel *dashboard)
{
    dashboard->chatViewModel()->setStoppedRunIsolator(&isolateStoppedRun);
}

void connectChatToImageReview(ChatViewModel *chat)
{
    chat->setLocalImageReviewBatchRunner(std::make_shared<LocalImageReviewBatchRun>(*chat));
}

ChatPageViewModel *makeChatPage(DashboardViewModel *dashboard, QObject *owner)
{
    ChatPageOperations operations;
    operations.activeSessionId = [dashboard] { return dashboard->currentActiveSessionId(); };
    operations.messageCount = [dashboard] { return dashboard->currentMessageCount(); };
    operations.hiddenEarlierCount = [dashboard] { return dashboard->hiddenEarlierCount(); };
    operations.loadEarlierMessages = [dashboard] { dashboard->loadEarlierMessages(); };
    operations.supportedComposerEfforts = [dashboard] { return dashboard->supportedComposerEffortRawValues(); };
    operations.rewindToMessage = [dashboard](const QString &messageId, const QString &replacementText) {
        dashboard->rewindToMessage(messageId, replacementText);
    };
    operations.rewindError = [dashboard] { return dashboard->rewindError(); };
    operations.setRewindError = [dashboard](const QString &error) { dashboard->setRewindError(error); };
    operations.composerPrefill = [dashboard] { return dashboard->composerPrefill(); };
    operations.setComposerPrefill = [dashboard](const QString &text) { dashboard->setComposerPrefill(text); };
    operations.previewFileInInspector = [window = dashboard->windowState()](const QString &path) {
        window->previewFileInInspector(path);
    };
    operations.consumeSuppressNextSessionSwitchBottomScroll = [dashboard] {
        return dashboard->consumeSuppressNextSessionSwitchBottomScroll();
    };
    operations.requestCollaboration = [dashboard](ChatSubmissionRoute route, const QString &text) {
        dashboard->handleCollaborationRequest(route, text);
    };
    auto *page = new ChatPageViewModel(dashboard->chatViewModel(), dashboard->timeline(), dashboard,
                                       std::move(operations), owner);
    QObject::connect(dashboard, &DashboardViewModel::currentActiveSessionIdChanged, page,
                     &ChatPageViewModel::currentActiveSessionIdChanged);
    QObject::connect(dashboard, &DashboardViewModel::currentMessageCountChanged, page,
                     &ChatPageViewModel::currentMessageCountChanged);
    QObject::connect(dashboard, &DashboardViewModel::hiddenEarlierCountChanged, page,
                     &ChatPageViewModel::hiddenEarlierCountChanged);
    QObject::connect(dashboard, &DashboardViewModel::composerChanged, page,
                     &ChatPageViewModel::supportedComposerEffortsChanged);
    QObject::connect(dashboard, &DashboardViewModel::rewindErrorChanged, page, &ChatPageViewModel::rewindErrorChanged);
    QObject::connect(dashboard, &DashboardViewModel::composerPrefillChanged, page,
                     &ChatPageViewModel::composerPrefillChanged);
    QObject::connect(dashboard->sessionState(), &SessionNavigationState::changed, page,
                     &ChatPageViewModel::selectionChanged);
    return page;
}
