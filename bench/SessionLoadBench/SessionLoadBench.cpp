// Loading and switching to a 5,000-message chat, as ratios against a bare
// read and QJsonDocument parse of the same file measured in the same run.

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
constexpr int rounds = 15;

ChatSession bigSession()
{
    ChatSession session;
    session.id = QUuid::createUuid();
    session.agentId = QStringLiteral("main");
    session.title = QStringLiteral("Benchmark chat");
    session.createdAt = QDateTime::currentDateTimeUtc();
    session.updatedAt = session.createdAt;
    const QString text = QStringLiteral("A line of a reply with some `code`, a link https://example.org/x and text. ").repeated(4);
    for (int i = 0; i < messageCount; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = text;
        message.timestamp = session.createdAt.addSecs(i);
        if (message.role == ChatMessage::ChatRole::assistant) {
            message.completedAt = message.timestamp;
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

// Median wall time of `rounds` runs, in milliseconds.
double medianMs(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        run();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1.0e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *what, double ms, double baselineMs)
{
    std::printf("%-40s %9.2f ms  %6.2fx\n", what, ms, ms / baselineMs);
}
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
        path = *store.sessionsDirectory(session.agentId) + QLatin1Char('/') + ChatSessionCoding::uuidText(session.id)
               + QStringLiteral(".json");
    }
    std::printf("session file: %lld bytes, %d messages\n", static_cast<long long>(QFileInfo(path).size()), messageCount);

    const double baseline = medianMs([&] {
        QFile file(path);
        require(file.open(QIODevice::ReadOnly));
        require(QJsonDocument::fromJson(file.readAll()).isObject());
    });
    report("bare read + QJsonDocument parse", baseline, baseline);

    report("loadSession (cold, decoded)", medianMs([&] {
               ChatSessionStore store;
               require(store.loadSession(session.id).has_value());
           }) - medianMs([] { ChatSessionStore store; }),
           baseline);

    report("switch: loadSessionAsync (cold)", medianMs([&] {
               ChatSessionStore store;
               require(QCoro::waitFor(store.loadSessionAsync(session.id)).has_value());
           }) - medianMs([] { ChatSessionStore store; }),
           baseline);

    ChatSessionStore warm;
    warm.loadSession(session.id);
    report("switch back: loadSessionAsync (cached)",
           medianMs([&] { require(QCoro::waitFor(warm.loadSessionAsync(session.id)).has_value()); }), baseline);

    report("saveSession (whole file and index)", medianMs([&] { warm.saveSession(session); }), baseline);
    HomeDirectory::clearOverride();
    return 0;
}
