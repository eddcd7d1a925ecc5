// Switching to and saving a 5,000-message chat, against a bare read and
// QJsonDocument parse of the same file measured in the same run; recording a
// gateway session id on a 50,000-message chat, against a bare atomic write of
// its file; encoding and writing an index of 10,000 chats, as every save does
// on the writer thread, against a bare atomic write of the same bytes.
// One line per figure: name, median of 9 rounds, baseline, ratio, target, spread.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/SessionLoadBench

#include "BenchFigure.h"
#include "BenchProcess.h"

#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Sessions/ViewModels/SelectedChatTimeline.h"
#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {
constexpr int messageCount = 5000;
constexpr int longChatMessageCount = 50000;
constexpr int rounds = 9;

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

ChatSession bigSession(int count = messageCount)
{
    ChatSession session;
    session.id = QUuid::createUuid();
    session.agentId = QStringLiteral("main");
    session.title = QStringLiteral("Benchmark chat");
    session.createdAt = QDateTime::currentDateTimeUtc();
    session.updatedAt = session.createdAt;
    for (int i = 0; i < count; ++i) {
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

// Each round times the baseline and then the subject (after `prepare`, untimed),
// so both see the same load on the machine.
void compare(const char *name, const std::function<void()> &baseline, const std::function<void()> &subject,
             const std::function<void()> &prepare, const char *target)
{
    const auto prepared = [&] {
        if (prepare)
            prepare();
    };
    BenchFigure::print(name, BenchFigure::interleavedMsAfter(prepared, subject, [] {}, baseline, rounds), target);
}

std::function<void()> bareParse(const QString &path, bool array)
{
    return [path, array] {
        QFile file(path);
        require(file.open(QIODevice::ReadOnly));
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        require(array ? document.isArray() : document.isObject());
    };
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
    compare("open store, index reconciled (1,000 chats)", bareParse(indexPath, true), [] {
        ChatSessionStore store;
        require(store.index().size() == 1000);
    }, {}, "-");
}

// Every save of a chat rewrites its agent's index on the writer thread, and a
// quit waits for pending writes: an index of 10,000 chats encoded and written,
// against an atomic write of the same bytes.
void reportIndexWrite()
{
    QTemporaryDir folder;
    QList<ChatSessionMetadata> entries;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 10000; ++i) {
        ChatSessionMetadata entry;
        entry.id = QUuid::createUuid();
        entry.agentId = QStringLiteral("main");
        entry.title = QStringLiteral("Chat %1 about the build").arg(i);
        entry.createdAt = start.addSecs(i * 60);
        entry.updatedAt = entry.createdAt.addSecs(30);
        entry.messageCount = 1 + i % 40;
        entries.append(entry);
    }
    const QByteArray bytes = ChatSessionDisk::encodeEntries(entries);
    const QString copyPath = folder.filePath(QStringLiteral("copy.json"));
    const QString indexPath = folder.filePath(QStringLiteral("index.json"));
    compare("index of 10,000 chats encoded and written (writer thread)",
            [&] { require(AtomicJsonFile::writeBytes(copyPath, bytes, AtomicJsonFile::Mode::OwnerOnly).has_value()); },
            [&] { require(ChatSessionDisk::writePrivateFile(indexPath, ChatSessionDisk::encodeEntries(entries)).has_value()); },
            {}, "-");
}

// The chat page's timeline in a window, drawn by grabbing a frame.
class DrawnTimeline
{
public:
    explicit DrawnTimeline(QQmlEngine &engine)
    {
        m_model.setTailLimit(SelectedChatTimeline::defaultHistoryTailLimit);
        m_window.resize(900, 700);
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Chat\nChatTimelineSurface { width: 900; height: 700 }\n", QUrl());
        m_object.reset(component.createWithInitialProperties({{QStringLiteral("timelineModel"), QVariant::fromValue(&m_model)}}));
        m_surface = qobject_cast<QQuickItem *>(m_object.get());
        if (!m_surface) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        m_surface->setParentItem(m_window.contentItem());
        // As in the app, whose window made in QML installs it: rows the list
        // keeps ready beyond the screen are built between frames, not before the first.
        engine.setIncubationController(m_window.incubationController());
        m_window.show();
    }

    // Shows the messages with the newest in view and draws the frame.
    void show(const QList<ChatMessage> &messages)
    {
        m_model.reset(messages, {}, {});
        QMetaObject::invokeMethod(m_surface, "scrollToBottom", Q_ARG(QVariant, false));
        m_window.grabWindow();
        require(m_model.rowCount() > 0 || messages.isEmpty());
    }

private:
    ChatTimelineListModel m_model;
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_object;
    QQuickItem *m_surface = nullptr;
};

// Heap in use, every thread's arena and the large blocks (with their unused
// capacity) included.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Resident memory once the allocator has given back what it keeps free.
double trimmedResidentMegabytes()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// Where the store keeps a chat it has just saved.
QString savedSessionFile(const ChatSession &chat)
{
    ChatSessionStore store;
    store.saveSession(chat);
    return QDir(*store.sessionsDirectory(chat.agentId)).filePath(ChatSessionCoding::uuidText(chat.id) + ".json");
}

// Switching to a 50,000-message chat from a short one on screen: until its
// newest messages are drawn, against a bare read and parse of its file, and
// the heap it holds once shown (the store's copy, the chat's rows), against
// the file's size.
void reportLongChatSwitch(QQmlEngine &engine)
{
    QTemporaryDir home;
    HomeDirectory::setOverride(home.path());
    const ChatSession longChat = bigSession(longChatMessageCount);
    const QString path = savedSessionFile(longChat);
    const double fileMegabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    DrawnTimeline drawn(engine);
    const QList<ChatMessage> shortChat = bigSession(4).messages;
    std::unique_ptr<ChatSessionStore> cold;
    auto openCold = [&] {
        cold.reset();
        drawn.show(shortChat);
        cold = std::make_unique<ChatSessionStore>();
        QCoro::waitFor(cold->waitUntilIndexLoaded());
    };
    auto switchToLongChat = [&] {
        const auto loaded = QCoro::waitFor(cold->loadSessionAsync(longChat.id));
        require(loaded.has_value() && loaded->messages.size() == longChatMessageCount);
        drawn.show(loaded->messages);
    };
    compare("switch: load + chat surface drawn, newest shown (cold, 50,000)", bareParse(path, false), switchToLongChat,
            openCold, "<= 2.00x");

    BenchFigure::Series heldHeap;
    BenchFigure::Series heldResident;
    for (int i = 0; i < BenchFigure::rounds; ++i) {
        openCold();
        const double heapBefore = heapMegabytes();
        const double residentBefore = trimmedResidentMegabytes();
        switchToLongChat();
        heldHeap.add(heapMegabytes() - heapBefore, fileMegabytes);
        heldResident.add(trimmedResidentMegabytes() - residentBefore, fileMegabytes);
    }
    BenchFigure::print("heap held once a 50,000-message chat is shown (vs its file)", heldHeap, "MB", "<= 2x");
    BenchFigure::print("resident memory the same adds, allocator trimmed (vs its file)", heldResident, "MB", "<= 2x");
    cold.reset();
    HomeDirectory::clearOverride();
}

// A home of the signed-in app whose one chat of the main agent is `chat`: the
// chat it opens at start, as the one last active. Returns the chat's file.
QString prepareAppHome(const QString &home, const ChatSession &chat)
{
    HomeDirectory::setOverride(home);
    BenchAppSetup::prepareAppHome(true);
    const QString path = savedSessionFile(chat);
    HomeDirectory::clearOverride();
    return path;
}

// The real app started with the 50,000-message chat open and drawn, against
// the same app with an empty chat open: the resident memory the chat adds to
// the whole process, against its file's size.
void reportWholeProcessWithLongChat()
{
    QTemporaryDir longHome, emptyHome;
    require(longHome.isValid() && emptyHome.isValid());
    const QString path = prepareAppHome(longHome.path(), bigSession(longChatMessageCount));
    prepareAppHome(emptyHome.path(), bigSession(0));
    const double fileMegabytes = double(QFileInfo(path).size()) / (1024.0 * 1024.0);

    const QString app = BenchProcess::programPath("zorvath");
    const auto residentMegabytes = [&](const QString &home) {
        return BenchProcess::settledResidentKilobytes(app, home, "dashboard") / 1024.0;
    };
    // One start of each first: the first launch of a home writes its settings.
    residentMegabytes(emptyHome.path());
    residentMegabytes(longHome.path());
    const BenchFigure::Series added = BenchFigure::interleaved(
        [&] { return residentMegabytes(longHome.path()) - residentMegabytes(emptyHome.path()); },
        [&] { return fileMegabytes; });
    BenchFigure::print("resident memory of the app with a 50,000-message chat open, minus an empty chat (vs its file)",
                       added, "MB", "<= 2x");
}

// A chat read from its file gets its gateway session id recorded, as opening a
// chat without one does: until on disk, against an atomic write of the same
// number of bytes.
void reportGatewaySessionIdRecording()
{
    QTemporaryDir home;
    HomeDirectory::setOverride(home.path());
    const ChatSession longChat = bigSession(longChatMessageCount);
    const QString path = savedSessionFile(longChat);
    QByteArray bytes;
    {
        QFile file(path);
        require(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    std::fprintf(stderr, "long session file: %lld bytes, %d messages\n", static_cast<long long>(bytes.size()),
                 longChatMessageCount);
    const QString copyPath = home.filePath(QStringLiteral("copy.json"));
    std::unique_ptr<ChatSessionStore> store;
    int recorded = 0;
    compare("record a gateway session id on a chat read from disk, until on disk (50,000)",
            [&] { require(AtomicJsonFile::writeBytes(copyPath, bytes, AtomicJsonFile::Mode::OwnerOnly).has_value()); },
            [&] {
                store->recordGatewaySessionId(QStringLiteral("gw-%1").arg(++recorded), longChat.id);
                store->waitForPendingWrites();
            },
            [&] {
                store = std::make_unique<ChatSessionStore>();
                require(store->loadSession(longChat.id).has_value());
            },
            "<= 4.00x (a copy, not an encode)");
    store.reset();
    HomeDirectory::clearOverride();
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QTemporaryDir home;
    HomeDirectory::setOverride(home.path());

    const ChatSession session = bigSession();
    QString path;
    {
        ChatSessionStore store;
        store.saveSession(session);
        path = QDir(*store.sessionsDirectory(session.agentId)).filePath(ChatSessionCoding::uuidText(session.id) + ".json");
    }
    std::fprintf(stderr, "session file: %lld bytes, %d messages\n", static_cast<long long>(QFileInfo(path).size()), messageCount);

    const auto baseline = bareParse(path, false);
    std::unique_ptr<ChatSessionStore> cold;
    auto openCold = [&] {
        cold = std::make_unique<ChatSessionStore>();
        QCoro::waitFor(cold->waitUntilIndexLoaded());
    };
    compare("switch: loadSessionAsync (cold, decoded)", baseline,
            [&] { require(QCoro::waitFor(cold->loadSessionAsync(session.id)).has_value()); }, openCold, "<= 2.00x");
    // What a switch costs before the chat shows: the decoded chat and the timeline
    // rows the chat screen builds, its newest messages until earlier ones are asked for.
    const auto loadAndBuild = [&](ChatTimelineListModel &timeline) {
        const auto loaded = QCoro::waitFor(cold->loadSessionAsync(session.id));
        require(loaded.has_value());
        timeline.reset(loaded->messages, {}, {});
        require(timeline.rowCount() > 0);
    };
    ChatTimelineListModel shownTail;
    shownTail.setTailLimit(SelectedChatTimeline::defaultHistoryTailLimit);
    compare("switch: load + timeline built (cold, 5,000, newest shown)", baseline, [&] { loadAndBuild(shownTail); },
            openCold, "<= 2.00x");
    // What the user waits for: the chat read, its rows built and the frame with its newest messages drawn,
    // switching from a short chat already on screen.
    DrawnTimeline drawn(engine);
    const QList<ChatMessage> shortChat = bigSession(4).messages;
    drawn.show(shortChat);
    compare("switch: load + chat surface drawn, newest shown (cold, 5,000)", baseline, [&] {
        const auto loaded = QCoro::waitFor(cold->loadSessionAsync(session.id));
        require(loaded.has_value());
        drawn.show(loaded->messages);
    }, [&] {
        openCold();
        drawn.show(shortChat);
    }, "<= 2.00x");
    ChatTimelineListModel wholeHistory;
    compare("switch: load + timeline of the whole history (cold, 5,000)", baseline, [&] { loadAndBuild(wholeHistory); },
            openCold, "-");
    compare("loadSession (cold, decoded, synchronous)", baseline,
            [&] { require(cold->loadSession(session.id).has_value()); }, openCold, "-");
    cold.reset();

    ChatSessionStore warm;
    require(warm.loadSession(session.id).has_value());
    compare("switch back: loadSessionAsync (cached)", baseline,
            [&] { require(QCoro::waitFor(warm.loadSessionAsync(session.id)).has_value()); }, {}, "-");

    ChatSession changed = session;
    int saves = 0;
    auto nextChange = [&] {
        warm.waitForPendingWrites();
        changed.title = QStringLiteral("save %1").arg(++saves);
    };
    compare("saveSession, main-thread time", baseline, [&] { warm.saveSession(changed); }, nextChange,
            "off the main thread");
    compare("saveSession until on disk", baseline, [&] {
        warm.saveSession(changed);
        warm.waitForPendingWrites();
    }, nextChange, "-");
    reportIndexLoad();
    reportIndexWrite();
    reportGatewaySessionIdRecording();
    reportLongChatSwitch(engine);
    HomeDirectory::clearOverride();
    reportWholeProcessWithLongChat();
    return 0;
}
