// What the chat page's main thread pays for an answer, laid out and drawn,
// through the chat controller, the timeline feed and the timeline surface as
// the app wires them (a 900×700 window). Frames are drawn on a render thread,
// as Qt Quick draws them on desktops, so the main thread pays for polishing
// items and waits while the scene is handed over; the figures are its CPU
// time and those waits:
// - one streamed delta into a reply of 36,000 characters against the same
//   delta into a reply of 1,000, for replies of paragraphs, of one paragraph
//   with no blank line, of one long list and of one code block: a draft whose
//   cost follows its length would show here;
// - a finished 20 KB Markdown answer replacing its streamed draft, against
//   the 16.7 ms of one frame at 60 Hz: what the main thread pays for it (the
//   reply's end, then the frame that swaps the answer in, laid out and
//   drawn), and the time until that frame is drawn, which adds its rich text
//   built on a worker while the draft stays on screen and the drawing.
// Each round's text is new, so no cache of an earlier round helps. The pieces
// of the answer the list does not show yet are laid out in later frames, one
// a frame. Each figure counts what the main thread paid from handing over
// one frame's scene to handing over the scene of the frame that shows the
// change (whether a scene shows the finished answer is asked while it is
// handed over): work it does while a frame renders belongs to the next one.
// Between frames it sleeps in its event loop as the app's does, rather than
// polling for the swap.
// Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/ChatRenderBench
#include "BenchFigure.h"

#include "ChatTestDoubles.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/ChatTimelineFeed.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kDeltas = 60;
constexpr double kFrameMs = 1000.0 / 60.0;
const QString kAgent = QStringLiteral("main");

const QStringList kWords = QStringLiteral(
    "the build script still pins the old compiler and the failing test depends on the order of files in the "
    "folder which the file system does not promise so sorting the names before comparing them makes it pass")
                               .split(QLatin1Char(' '));

// What a streamed reply is made of.
enum class Shape { Paragraphs, OneParagraph, OneList, OneCodeBlock };

QString words(int index)
{
    QString text;
    for (int i = 0; i < 7; ++i)
        text += kWords[(index * 7 + i) % kWords.size()] + QLatin1Char(' ');
    return text;
}

// About 40 characters: prose where every fifteenth delta ends a paragraph,
// prose that never does, a list item each, or a code line each (the block
// opened by the first delta, never closed while it streams).
QString delta(Shape shape, int index)
{
    switch (shape) {
    case Shape::Paragraphs:
        return words(index) + (index % 15 == 14 ? QStringLiteral("\n\n") : QString());
    case Shape::OneParagraph:
        return words(index);
    case Shape::OneList:
        return QStringLiteral("- ") + words(index) + QLatin1Char('\n');
    case Shape::OneCodeBlock:
        return (index == 0 ? QStringLiteral("```cpp\n") : QString())
            + QStringLiteral("    step(%1, \"%2\");\n").arg(index).arg(kWords[index % kWords.size()]);
    }
    return {};
}

// A finished answer of about `bytes`: headings, prose, lists, a table and
// code, no math (math goes to the web view, which has its own figures).
QString markdownAnswer(qsizetype bytes, int round)
{
    const QString section = QStringLiteral(
        "## Step %1.%2\n\n"
        "First we **compute** the value with `solve()` and *check* it, see [docs](https://docs.example/x). "
        "The numbers agree with what the release notes promise for every platform we build.\n\n"
        "- item one with ~~old~~ new text\n- item two\n- [x] checked the build\n\n"
        "| name | value |\n|:---|---:|\n| a | 1 |\n| b | 2 |\n\n"
        "> quoted line from the review\n\n"
        "```python\nfor i in range(10):\n    print(i)\n```\n\n");
    QString answer;
    for (int step = 1; answer.size() < bytes; ++step)
        answer += section.arg(round).arg(step);
    return answer;
}

// One window for the whole run, as the app keeps one: its render thread
// keeps the fonts it has loaded.
struct Window
{
    QQuickWindow window;
    // Handing the scene to the render thread blocks the main thread.
    std::atomic<qint64> syncNs = 0;
    QElapsedTimer syncing;
    // Kept on the render thread, frame by frame: what the main thread had
    // paid (its own work and the syncs it waited through) when it handed over
    // a frame's scene, and the frames handed over and swapped so far.
    clockid_t mainThreadClock{};
    std::atomic<double> paidAtSync = 0;
    std::atomic<int> syncs = 0;
    std::atomic<int> swappedSyncs = 0;
    // A round's question about the scene, asked while it is handed over (the
    // main thread waits then, so its items hold still), and what the main
    // thread had paid when the first frame whose scene answered yes was
    // swapped.
    std::function<bool()> awaited;
    std::atomic_bool syncShowsAwaited = false;
    std::atomic_bool awaitedSwapped = false;
    std::atomic<double> paidForAwaited = 0;
    QElapsedTimer sinceStart;
    std::atomic<qint64> awaitedSwappedNs = 0;

    Window()
    {
        pthread_getcpuclockid(pthread_self(), &mainThreadClock);
        sinceStart.start();
        window.resize(900, 700);
        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [this] {
            syncing.start();
            syncShowsAwaited = awaited && awaited();
        }, Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window, [this] {
            syncNs += syncing.nsecsElapsed();
            paidAtSync = cpuMs(mainThreadClock) + double(syncNs) / 1e6;
            ++syncs;
        }, Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
            if (syncShowsAwaited && !awaitedSwapped) {
                paidForAwaited = paidAtSync.load();
                awaitedSwappedNs = sinceStart.nsecsElapsed();
                awaitedSwapped = true;
            }
            swappedSyncs = syncs.load();
        }, Qt::DirectConnection);
        window.show();
    }

    static double cpuMs(clockid_t clock)
    {
        timespec now{};
        clock_gettime(clock, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    // Until a frame handed over after this call is swapped, posted work
    // handled on the way; not a grab, which repaints the whole window and
    // copies it out. The main thread sleeps in its event loop meanwhile, as
    // the app's does: a loop polling for the swap would add CPU time the app
    // never pays while the render thread draws.
    void draw()
    {
        const int handedOver = syncs;
        QEventLoop frame;
        const QMetaObject::Connection connection = QObject::connect(
            &window, &QQuickWindow::frameSwapped, &frame,
            [this, handedOver, &frame] {
                if (swappedSyncs > handedOver)
                    frame.quit();
                else
                    window.update();
            },
            Qt::QueuedConnection);
        window.update();
        frame.exec();
        QObject::disconnect(connection);
    }

    // Draws until a frame whose scene answers `shows` with yes is swapped;
    // returns what the main thread paid from `paidSince` to handing it over.
    double paidUntilShown(const std::function<bool()> &shows, double paidSince)
    {
        awaitedSwapped = false;
        awaited = shows;
        do
            draw();
        while (!awaitedSwapped);
        awaited = nullptr;
        return paidForAwaited - paidSince;
    }
};

struct Screen
{
    FakeDashboard dashboard;
    ChatViewModel chat{dashboard.links()};
    ChatTimelineListModel model;
    ChatTimelineFeed feed{chat.runtimeState(), chat.taskState(), &model};
    Window &shown;
    QQuickWindow &window = shown.window;
    std::unique_ptr<QObject> surface;
    QUuid reply;

    Screen(QQmlEngine &engine, Window &window)
        : shown(window)
    {
        QQmlComponent component(&engine);
        component.setData("import Zorvath.Features.Chat\nChatTimelineSurface { width: 900; height: 700 }\n", QUrl());
        surface.reset(component.createWithInitialProperties(
            {{QStringLiteral("timelineModel"), QVariant::fromValue(&model)}}));
        auto *item = qobject_cast<QQuickItem *>(surface.get());
        if (!item) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        item->setParentItem(this->window.contentItem());
    }

    // What the main thread had paid when it last handed a scene over.
    double paidAtLastSync() const { return shown.paidAtSync; }
    double nowMs() const { return double(shown.sinceStart.nsecsElapsed()) / 1e6; }

    // A short chat whose last answer is streaming.
    void startReply()
    {
        QList<ChatMessage> messages;
        for (int i = 0; i < 6; ++i) {
            ChatMessage message;
            message.id = QUuid::createUuid();
            message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
            message.content = i % 2 ? QStringLiteral("Done: the **build** passes again.") : QStringLiteral("Fix the build?");
            message.timestamp = QDateTime::currentDateTimeUtc();
            if (i % 2)
                message.completedAt = message.timestamp;
            messages.append(message);
        }
        ChatMessage pending;
        pending.id = reply = QUuid::createUuid();
        pending.role = ChatMessage::ChatRole::assistant;
        pending.taskStatus = ChatMessage::TaskStatus::loading;
        pending.timestamp = QDateTime::currentDateTimeUtc();
        messages.append(pending);
        chat.runtimeState()->setMessages(kAgent, messages);
        feed.setAgentId(kAgent);
        draw();
    }

    void stream(const QString &draft) { chat.updateActiveStreamState(reply, draft, {}); }

    void finish(const QString &answer)
    {
        chat.updateMessage(reply, answer, ChatMessage::TaskStatus::completed, kAgent, std::nullopt, {});
        chat.runtimeState()->removeActiveStreamState(reply);
    }

    void draw() { shown.draw(); }

    // The column of the longest rich answer on screen, if any.
    const QQuickItem *answerColumn() const
    {
        const QQuickItem *longest = nullptr;
        qsizetype longestPieces = 0;
        std::vector<const QQuickItem *> items{window.contentItem()};
        while (!items.empty()) {
            const QQuickItem *item = items.back();
            items.pop_back();
            const QList<QQuickItem *> children = item->childItems();
            items.insert(items.end(), children.begin(), children.end());
            const QQuickItem *column = item->parentItem();
            if (item->objectName() != u"markdownView" || !column)
                continue;
            const qsizetype pieces = column->property("pieces").toStringList().size();
            if (pieces > longestPieces) {
                longest = column;
                longestPieces = pieces;
            }
        }
        return longest;
    }

    // The pieces of the answer the frame drew, and all it has.
    std::pair<int, int> answerPieces() const
    {
        const QQuickItem *column = answerColumn();
        if (!column)
            return {0, 0};
        return {column->property("builtCount").toInt(), int(column->property("pieces").toStringList().size())};
    }

    // The finished answer is several pieces of rich text (the short answers
    // before it are one each), and laid out wherever the list shows it.
    bool answerDrawn() const
    {
        const QQuickItem *column = answerColumn();
        if (!column || answerPieces().second < 2)
            return false;
        const QQuickItem *list = column->parentItem();
        while (list && !list->inherits("QQuickFlickable"))
            list = list->parentItem();
        if (!list)
            return false;
        const QRectF shown = list->mapRectToItem(column, QRectF(0, 0, list->width(), list->height()));
        qreal coveredTo = std::max<qreal>(shown.top(), 0);
        const qreal bottom = std::min(shown.bottom(), column->height());
        QList<QQuickItem *> pieces = column->childItems();
        std::sort(pieces.begin(), pieces.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
        constexpr qreal gapBetweenPieces = 40;
        for (const QQuickItem *piece : pieces) {
            if (piece->y() + piece->height() < coveredTo)
                continue;
            if (piece->y() > coveredTo + gapBetweenPieces)
                break;
            coveredTo = std::max(coveredTo, piece->y() + piece->height());
        }
        return coveredTo + gapBetweenPieces >= bottom;
    }
};

// One delta into a reply already `length` characters long, until it is drawn:
// the median of a round of deltas into a fresh reply.
double drawnDeltaMs(QQmlEngine &engine, Window &window, Shape shape, qsizetype length)
{
    Screen screen(engine, window);
    screen.startReply();
    QString draft;
    int index = 0;
    while (draft.size() < length)
        draft += delta(shape, index++);
    screen.stream(draft);
    screen.draw();
    std::vector<double> times;
    for (int i = 0; i < kDeltas; ++i) {
        draft += delta(shape, index++);
        const double start = screen.paidAtLastSync();
        screen.stream(draft);
        screen.draw();
        times.push_back(screen.paidAtLastSync() - start);
    }
    return BenchFigure::median(times);
}

struct FinishedAnswerTimes
{
    BenchFigure::Series mainThreadMs;
    BenchFigure::Series untilDrawnMs;
};

// The draft of a 20 KB answer replaced by the finished answer, until the
// answer is drawn: the frame after the reply's end, which still shows the
// draft, then the frame that swaps the built answer in.
FinishedAnswerTimes finishedAnswerMs(QQmlEngine &engine, Window &window)
{
    FinishedAnswerTimes times;
    for (int round = 0; round < BenchFigure::rounds; ++round) {
        Screen screen(engine, window);
        screen.startReply();
        const QString answer = markdownAnswer(20 * 1024, round);
        screen.stream(answer);
        screen.draw();
        const double start = screen.paidAtLastSync();
        const double endedAt = screen.nowMs();
        screen.finish(answer);
        std::pair<int, int> shownPieces;
        times.mainThreadMs.add(window.paidUntilShown(
            [&screen, &shownPieces] {
                const bool drawn = screen.answerDrawn();
                if (drawn && shownPieces.second == 0)
                    shownPieces = screen.answerPieces();
                return drawn;
            },
            start));
        times.untilDrawnMs.add(double(window.awaitedSwappedNs) / 1e6 - endedAt);
        std::fprintf(stderr, "finished answer: %d of %d pieces laid out in the frame that shows it\n",
                     shownPieces.first, shownPieces.second);
    }
    return times;
}

// Qt's threaded software render loop can lose the release of a window that
// is destroyed while shown: its render thread handles the release before it
// goes to sleep, then sleeps for good, and the window's destructor waits for
// it forever. The figures are out by now, so the process ends here.
[[noreturn]] void endWithoutTeardown()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QSG_RENDER_LOOP", "threaded");
    QGuiApplication application(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    Window window;

    const std::pair<Shape, const char *> shapes[] = {
        {Shape::Paragraphs, "stream delta drawn, 36K-character reply (vs 1K)"},
        {Shape::OneParagraph, "stream delta drawn, 36K-character reply with no blank line (vs 1K)"},
        {Shape::OneList, "stream delta drawn, 36K-character reply of one list (vs 1K)"},
        {Shape::OneCodeBlock, "stream delta drawn, 36K-character reply of one code block (vs 1K)"},
    };
    for (const auto &[shape, name] : shapes) {
        BenchFigure::print(name,
                           BenchFigure::interleaved([&] { return drawnDeltaMs(engine, window, shape, 36000); },
                                                    [&] { return drawnDeltaMs(engine, window, shape, 1000); }),
                           "<= 2 ms and <= 1.5x");
    }
    const FinishedAnswerTimes finished = finishedAnswerMs(engine, window);
    BenchFigure::print("finished 20 KB answer laid out and drawn, main thread (vs 16.7 ms frame)",
                       BenchFigure::against(finished.mainThreadMs, kFrameMs), "<= 8 ms");
    BenchFigure::print("the same until drawn, its rich text built on a worker meanwhile (vs 16.7 ms frame)",
                       BenchFigure::against(finished.untilDrawnMs, kFrameMs), "-");
    endWithoutTeardown();
}
