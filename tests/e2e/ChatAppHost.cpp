// Test-only program: the app's real services over the home folder given as
// its argument, against the gateway its orvane.json names. Sends the message
// given as the second argument and prints "streaming <chat> <reply>" once the
// reply's first text is on screen and its run is recorded, then keeps
// running until the test kills it.

#include "App/AppServices.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Platform/HomeDirectory.h"

#include <QGuiApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    if (argc < 3)
        return 2;
    HomeDirectory::setOverride(QString::fromLocal8Bit(argv[1]));
    const QString message = QString::fromUtf8(argv[2]);
    const QString agent = QStringLiteral("main");

    AppServices services;
    DashboardViewModel *dashboard = services.dashboardViewModel();
    // The stand-in core has no hosted provider configured: follow its default model.
    dashboard->setActiveComposerModel(QString());
    GatewayClient *gateway = dashboard->gatewayClient();
    gateway->setClockScale(0.05);

    bool sent = false;
    bool announced = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &application, [&] {
        if (!sent && gateway->isConnected()) {
            sent = true;
            dashboard->chatViewModel()->sendChatMessage(message, {});
        }
        const QList<ChatMessage> live = dashboard->chatState()->messages(agent);
        if (announced || live.size() != 2 || dashboard->chatViewModel()->inFlightRuns()->read().isEmpty())
            return;
        const auto &streams = dashboard->chatState()->activeStreamStatesByMessageId();
        if (streams.value(live.last().id).visibleDraftText.isEmpty())
            return;
        announced = true;
        const QUuid chat = dashboard->selectedSessionId(agent).value_or(QUuid());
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
