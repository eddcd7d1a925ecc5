// Test-only program: creates chats (and re-saves earlier ones under a new
// title) over the real store in the home folder given as its argument,
// printing one line per save, until the test kills it.

#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {
ChatSession newChat(int number)
{
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = QStringLiteral("main");
    chat.title = QStringLiteral("chat %1").arg(number);
    chat.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + number, Qt::UTC);
    chat.updatedAt = chat.createdAt;
    for (int i = 0; i < 10; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = QStringLiteral("message %1 of chat %2, long enough to take a moment to write. ").arg(i).arg(number).repeated(3);
        message.timestamp = chat.createdAt;
        chat.messages.append(message);
    }
    return chat;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    HomeDirectory::setOverride(QString::fromLocal8Bit(argv[1]));
    ChatSessionStore store;
    QList<ChatSession> made;
    for (int number = 0; number < 100000; ++number) {
        if (number % 3 == 2) {
            ChatSession earlier = made.at(number % made.size());
            earlier.title = QStringLiteral("renamed at %1").arg(number);
            store.saveSession(earlier);
            made[number % made.size()] = earlier;
        } else {
            made.append(newChat(number));
            store.saveSession(made.last());
        }
        // Now and then the writer catches up, so a kill finds it anywhere in its work.
        if (number % 4 == 3)
            store.waitForPendingWrites();
        std::printf("saved %d\n", number);
        std::fflush(stdout);
    }
    return 0;
}
