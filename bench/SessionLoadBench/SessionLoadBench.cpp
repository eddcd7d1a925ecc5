// Switching to and saving a 5,000-message chat, against a bare read and
// QJsonDocument parse of the same file measured in the same run. One line per
// figure: name, median of 5 in ms, baseline, ratio, target.

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {
constexpr int messageCount = 5000;
constexpr int rounds = 5;

// Prose of varied length, some lists and code, as real replies have.
QString replyText(int i)
{
    static const QStringList paragraphs = {
        QStringLiteral("The change keeps the old behaviour for callers that pass no options, and only the new path "
                       "reads the extra field. "),
        QStringLiteral("- first, read the file once\n- then parse it on a worker\n- last, hand the result back\n"),
        QStringLiteral("```cpp\nauto result = store.load(id);\nif (!result)\n    return;\n```\n"),
        QStringLiteral("See https://example.org/docs/guide for the details; the short answer is that it depends on "
                       "how often the list changes. "),
    };
    QString text;
    for (int part = 0; part <= i % 5; ++part)
        text += paragraphs.at((i + part) % paragraphs.size());
    return text;
}

ChatSession bigSession()
{
    ChatSession session;
    session.id = QUuid::createUuid();
    session.agentId = QStringLiteral("main");
    session.title = QStringLiteral("Benchmark chat");
    session.createdAt = QDateTime::currentDateTimeUtc();
    session.updatedAt = session.createdAt;
    for (int i = 0; i < messageCount; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = message.role == ChatMessage::ChatRole::user ? QStringLiteral("Question %1: how does this work?").arg(i)
                                                                      : replyText(i);
        message.timestamp = session.createdAt.addSecs(i);
        if (message.role == ChatMessage::ChatRole::assistant) {
            message.completedAt = message.timestamp;
            if (i % 7 == 1)
                message.activityEvents = {ChatActivityEvent(ChatActivityEvent::Kind::readFiles, 3, {"a.cpp", "b.h"}, 0)};
        }
        session.messages.append(message);
    }
    return session;
}

// Checked in every build type, so the measured call is never compiled out.
void require(bool ok)
{
    if (!ok) {
        std::fprintf(stderr, "benchmark setup failed\n");
        std::exit(1);
    }
}

// Median wall time of `rounds` runs in milliseconds; `prepare` runs untimed before each.
double medianMs(const std::function<void()> &run, const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1.0e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *name, double ms, double baselineMs, const char *target)
{
    std::printf("%-44s %9.2f ms  baseline %8.2f ms  %6.2fx  target %s\n", name, ms, baselineMs, ms / baselineMs, target);
}
}

// Opening the store over 1,000 chats, reconciling the index with the chat
// files, against a bare read and parse of the index file.
void reportIndexLoad()
{
    QTemporaryDir home;
    HomeDirectory::setOverride(home.path());
    {
        ChatSessionStore store;
        for (int i = 0; i < 1000; ++i) {
            ChatSession chat;
            chat.id = QUuid::createUuid();
            chat.agentId = QStringLiteral("main");
            chat.title = QStringLiteral("Chat %1").arg(i);
            chat.createdAt = QDateTime::currentDateTimeUtc();
            chat.updatedAt = chat.createdAt;
            for (int m = 0; m < 20; ++m) {
                ChatMessage message;
                message.id = QUuid::createUuid();
                message.role = m % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
                message.content = replyText(m);
                message.timestamp = chat.createdAt;
                chat.messages.append(message);
            }
            store.saveSession(chat);
        }
    }
    const QString indexPath = home.filePath(QStringLiteral(".orvane/workspace/.sessions/index.json"));
    const double baseline = medianMs([&] {
        QFile file(indexPath);
        require(file.open(QIODevice::ReadOnly));
        require(QJsonDocument::fromJson(file.readAll()).isArray());
    });
    report("bare read + parse of a 1,000-chat index", baseline, baseline, "-");
    report("open store, index reconciled (1,000 chats)", medianMs([] {
               ChatSessionStore store;
               require(store.index().size() == 1000);
           }),
           baseline, "-");
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    HomeDirectory::setOverride(home.path());

    const ChatSession session = bigSession();
    QString path;
    {
        ChatSessionStore store;
        store.saveSession(session);
        path = QDir(*store.sessionsDirectory(session.agentId)).filePath(ChatSessionCoding::uuidText(session.id) + ".json");
    }
    std::printf("session file: %lld bytes, %d messages\n", static_cast<long long>(QFileInfo(path).size()), messageCount);

    const double baseline = medianMs([&] {
        QFile file(path);
        require(file.open(QIODevice::ReadOnly));
        require(QJsonDocument::fromJson(file.readAll()).isObject());
    });
    report("bare read + QJsonDocument parse", baseline, baseline, "-");

    std::unique_ptr<ChatSessionStore> cold;
    auto openCold = [&] {
        cold = std::make_unique<ChatSessionStore>();
        QCoro::waitFor(cold->waitUntilIndexLoaded());
    };
    report("switch: loadSessionAsync (cold, decoded)",
           medianMs([&] { require(QCoro::waitFor(cold->loadSessionAsync(session.id)).has_value()); }, openCold),
           baseline, "<= 2.00x");
    report("loadSession (cold, decoded, synchronous)",
           medianMs([&] { require(cold->loadSession(session.id).has_value()); }, openCold), baseline, "-");
    cold.reset();

    ChatSessionStore warm;
    require(warm.loadSession(session.id).has_value());
    report("switch back: loadSessionAsync (cached)",
           medianMs([&] { require(QCoro::waitFor(warm.loadSessionAsync(session.id)).has_value()); }), baseline, "-");

    ChatSession changed = session;
    int saves = 0;
    auto nextChange = [&] {
        warm.waitForPendingWrites();
        changed.title = QStringLiteral("save %1").arg(++saves);
    };
    report("saveSession, main-thread time", medianMs([&] { warm.saveSession(changed); }, nextChange), baseline,
           "off the main thread");
    report("saveSession until on disk", medianMs([&] {
               warm.saveSession(changed);
               warm.waitForPendingWrites();
           }, nextChange),
           baseline, "-");
    reportIndexLoad();
    HomeDirectory::clearOverride();
    return 0;
}
