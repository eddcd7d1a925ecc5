// Saves a chat, queues a later change of it behind a long debounce, says
// "ready" and runs until a signal quits it. Whatever quit it cleanly leaves
// the queued change on disk.
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Platform/UnixSignalQuitter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>
#include <QUuid>

#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    UnixSignalQuitter signalQuitter;
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || !signalQuitter.isActive())
        return 2;

    auto store = std::make_unique<ChatSessionStore>();
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = QStringLiteral("main");
    chat.title = QStringLiteral("first title");
    chat.createdAt = chat.updatedAt = QDateTime::currentDateTimeUtc();
    store->saveSession(chat);
    chat.title = arguments.at(1);
    store->saveSessionDebounced(chat, 3600);

    QTextStream(stdout) << "ready" << Qt::endl;
    return QCoreApplication::exec();
}
