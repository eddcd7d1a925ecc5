// Test-only program: the app's real services over the home folder given as
// its argument, against the gateway its orvane.json names. Sends the message
// given as the second argument and prints "streaming <chat> <reply>" once the
// reply's first text is on screen and its run is recorded, then keeps
// running until the test kills it.
// A message starting "/collab " starts a collaboration instead and prints
// "collaborating <collaboration> <commander chat>" once the commander's
// questions are in its stored chat.

#include "Features/Collab/ViewModels/CollabEngineHost.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "App/AppServices.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/SessionPersistence/SessionConversation.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    // The app's own settings, as a start of the app would read them again.
    QGuiApplication::setOrganizationName(QStringLiteral("Quorvex"));
    QGuiApplication::setApplicationName(QStringLiteral("Zorvath"));
    if (argc < 3)
        return 2;
    HomeDirectory::setOverride(QString::fromLocal8Bit(argv[1]));
    const QString message = QString::fromUtf8(argv[2]);
    const QString agent = QStringLiteral("main");

    AppServices services;
    const DashboardWindow &window = services.dashboardWindow();
    // The stand-in core has no hosted provider configured: follow its default model.
    window.composer->setActiveComposerModel(QString());
    GatewayClient *gateway = window.gateway;
    gateway->setClockScale(0.05);

    bool sent = false;
    bool announced = false;
    QTimer poll;
    const QString collabPrefix = QStringLiteral("/collab ");
    if (message.startsWith(collabPrefix)) {
        const QString commander = QStringLiteral("commander");
        window.collab->handleRequest(ChatSubmissionRoute::CollabStart, message.mid(collabPrefix.size()));
        QObject::connect(&poll, &QTimer::timeout, &application, [&, commander] {
            const CollabViewModel *collab = window.collab->engine();
            const auto chat = window.sessions->selectedSessionId(commander);
            if (announced || !collab || !collab->session() || collab->clarifyHistory().isEmpty() || !chat)
                return;
            // On disk, not only in the store's memory: the test kills this process next.
            const qsizetype shown =
                SessionConversation::stripStaleLoadingEntries(window.chat->runtimeState()->messages(commander)).size();
            const auto folder = window.navigation->chatSessionStore()->sessionsDirectory(commander);
            const auto stored =
                folder ? ChatSessionDisk::readSession(QDir(*folder).filePath(ChatSessionDisk::sessionFileName(*chat))).session
                       : std::nullopt;
            if (!stored || stored->messages.size() < shown)
                return;
            announced = true;
            std::printf("collaborating %s %s\n", qPrintable(collab->session()->id),
                        qPrintable(chat->toString(QUuid::WithoutBraces)));
            std::fflush(stdout);
        });
        poll.start(10);
        return QGuiApplication::exec();
    }
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!sent && gateway->isConnected()) {
            sent = true;
            window.chat->sendChatMessage(message, {});
        }
        const QList<ChatMessage> live = window.chat->runtimeState()->messages(agent);
        if (announced || live.size() != 2 || window.chat->inFlightRuns()->read().isEmpty())
            return;
        const auto &streams = window.chat->runtimeState()->activeStreamStatesByMessageId();
        if (streams.value(live.last().id).visibleDraftText.isEmpty())
            return;
        announced = true;
        const QUuid chat = window.sessions->selectedSessionId(agent).value_or(QUuid());
        std::printf("streaming %s %s\n", qPrintable(chat.toString(QUuid::WithoutBraces)),
                    qPrintable(live.last().id.toString(QUuid::WithoutBraces)));
        std::fflush(stdout);
    });
    // The dashboard's first look at the service disconnects the client; connect after it.
    QTimer::singleShot(50, &application, [gateway, &poll] {
        gateway->connect();
        poll.start(10);
    });
    return QGuiApplication::exec();
}
