// Chat timeline costs on the main thread, through the chat controller and the
// timeline feed as the app wires them: a streamed delta in a long chat against
// the same delta in a short one, building the timeline of a decoded chat
// against a bare read and parse of its file, a message update in place, the
// gateway identity backfill's growth, and older history arriving in front.
// Replies are prose with a little Markdown; a few far back have math, so the
// rich-reply rule has to look deep into the chat. Logging is left as shipped.
#include "BenchFigure.h"

#include "ChatTestDoubles.h"
#include "Features/Chat/Models/ChatMessageGatewayIdentityBinder.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/ChatTimelineFeed.h"
#include "Features/Chat/ViewModels/ChatTimelineListModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kLongChat = 5000;
constexpr int kShortChat = 50;
// Streamed rounds are divided by this to give a cost per delta; the in-place update figure passes
// the same number to its measurement.
constexpr int kDeltasPerRound = 200;

const QString kAgent = QStringLiteral("main");

const QStringList kSentences{
    QStringLiteral("I looked through the project and the build script still pins the old compiler."),
    QStringLiteral("The failing test depends on the order of files in the folder, which the file system does not promise."),
    QStringLiteral("Sorting the names before comparing them makes it pass on every machine."),
    QStringLiteral("I kept the change small so the review stays easy."),
    QStringLiteral("If you want, I can also clean up the two warnings the linter reports in the same file."),
    QStringLiteral("The release notes mention this behaviour, so users will not be surprised."),
    QStringLiteral("Here is what I changed, step by step, with the reasons for each."),
    QStringLiteral("Nothing else in the folder refers to the removed helper."),
};

// The text depends on the seed alone, so equal seeds give equal replies. Seed 35 gives 2 + 35 % 3
// = 4 paragraphs and, as a multiple of both 5 and 7, the list and the code block as well.
QString prose(int seed)
{
    QString text;
    const int paragraphs = 2 + seed % 3;
    for (int p = 0; p < paragraphs; ++p) {
        // Each paragraph starts three sentences after the one before but takes four, so neighbours
        // share one: seed 1 uses sentences 1 to 4, then 4 to 7. The modulo wraps the index into
        // the list.
        for (int s = 0; s < 4; ++s)
            text += kSentences[(seed + p * 3 + s) % kSentences.size()] + QLatin1Char(' ');
        text += QStringLiteral("\n\n");
    }
    if (seed % 5 == 0)
        text += QStringLiteral("- updated `scripts/build.sh`\n- added notes to README.md\n\n");
    if (seed % 7 == 0)
        text += QStringLiteral("```sh\nsort -u files.txt > sorted.txt\n```\n");
    return text;
}

// Returns `count` + 1 messages: the filled turns and then one pending reply. Callers rely on that
// tail, taking the last message as the one to stream into and the one before it as the last
// answered. An even `count` is needed for that one to be a reply, as replies sit at odd indexes.
QList<ChatMessage> makeChat(int count, int seed)
{
    QList<ChatMessage> messages;
    messages.reserve(count + 1);
    // The math test below needs an odd index as well as i % 101 == 1, so every second match drops
    // out. With 5,000 messages it picks 1, 203, 405, 607, 809, 1011 and 1213; with 50, only 1.
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = i % 2 ? ChatMessage::ChatRole::assistant : ChatMessage::ChatRole::user;
        message.content = i % 2 ? prose(seed + i) : QStringLiteral("Could you look at issue %1 next?").arg(i);
        // A handful of early replies carry math.
        if (message.role == ChatMessage::ChatRole::assistant && i < count / 4 && i % 101 == 1)
            message.content += QStringLiteral("The bound is $O(n \\log n)$ in the worst case.");
        // Halving the index gives a question and its answer one key: with seed 4, messages 6 and 7
        // both get "key-4-3". The seed keeps the keys of differently seeded chats apart.
        message.idempotencyKey = QStringLiteral("key-%1-%2").arg(seed).arg(i / 2);
        message.timestamp = QDateTime::currentDateTimeUtc();
        message.completedAt = message.timestamp;
        messages.append(message);
    }
    // Gets no content, timestamp or idempotency key here; only its loading status marks it as the
    // reply still to come.
    ChatMessage pending;
    pending.id = QUuid::createUuid();
    pending.role = ChatMessage::ChatRole::assistant;
    pending.taskStatus = ChatMessage::TaskStatus::loading;
    messages.append(pending);
    return messages;
}

// Member order matters: the chat is built from the dashboard's links, and the feed from the chat's
// states and the model. Destruction runs in reverse, so the feed goes before what it was given.
struct Screen
{
    FakeDashboard dashboard;
    ChatViewModel chat{dashboard.links()};
    ChatTimelineListModel model;
    ChatTimelineFeed feed{chat.runtimeState(), chat.taskState(), &model};

    void show(const QList<ChatMessage> &messages)
    {
        // The messages are stored under the agent before the feed is pointed at it, so the agent
        // is already filled when the feed selects it.
        chat.runtimeState()->setMessages(kAgent, messages);
        feed.setAgentId(kAgent);
    }
};

// A chat on screen with its last reply streaming.
struct StreamingScreen
{
    Screen screen;
    QUuid streaming;

    explicit StreamingScreen(int chatLength)
    {
        const QList<ChatMessage> messages = makeChat(chatLength, 1);
        screen.show(messages);
        streaming = messages.constLast().id;
    }
    // Every call passes the whole draft so far, not just the new words. The draft starts empty
    // each round, so all rounds stream the same texts and don't grow from one to the next.
    void streamRound()
    {
        QString draft;
        for (int i = 0; i < kDeltasPerRound; ++i) {
            draft += kSentences[i % kSentences.size()].section(QLatin1Char(' '), 0, 2) + QLatin1Char(' ');
            screen.chat.updateActiveStreamState(streaming, draft, {});
        }
    }
};

// One long answer streamed in 2,000 deltas: the text grows with every one, so
// a cost that follows the length of the reply shows here.
BenchFigure::Series longReplyPerDeltaMs()
{
    constexpr int kDeltas = 2000;
    // Declared outside the lambdas because the first fills them and the second streams into them.
    std::unique_ptr<Screen> screen;
    QUuid streaming;
    return BenchFigure::divided(BenchFigure::seriesMsAfter(
               [&] {
                   // A new screen for each long reply keeps earlier text out of it. The id must be
                   // read again with it, since `makeChat` creates new ones on every call.
                   screen = std::make_unique<Screen>();
                   const QList<ChatMessage> messages = makeChat(kShortChat, 7);
                   screen->show(messages);
                   streaming = messages.constLast().id;
               },
               [&] {
                   QString draft;
                   for (int i = 0; i < kDeltas; ++i) {
                       draft += kSentences[i % kSentences.size()].section(QLatin1Char(' '), 0, 2) + QLatin1Char(' ');
                       screen->chat.updateActiveStreamState(streaming, draft, {});
                   }
               }),
        kDeltas);
}

// Writes the messages to `path` and returns a bare read and parse of it.
std::function<void()> bareReadAndParse(const QList<ChatMessage> &messages, const QString &path)
{
    // The file is written once, here; only the returned function reads it. That function holds its
    // own copy of the path, not the messages, but the file's folder has to last as long as it is
    // called.
    QJsonArray array;
    for (const ChatMessage &message : messages)
        array.append(message.toJson());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    out.write(QJsonDocument(QJsonObject{{QStringLiteral("messages"), array}}).toJson());
    out.close();
    return [path] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        // Stops at the JSON document and builds no `ChatMessage` from it, which keeps the baseline
        // a bare parse.
        QJsonDocument::fromJson(file.readAll());
    };
}

// A chat on screen whose last answered message is updated in place.
struct UpdatingScreen
{
    Screen screen;
    QList<ChatMessage> messages;
    int flip = 0;

    explicit UpdatingScreen(int chatLength) : messages(makeChat(chatLength, 2)) { screen.show(messages); }
    void update()
    {
        // Skips the pending reply at the end: of 5,001 messages this is index 4,999, a reply.
        const ChatMessage &target = messages[messages.size() - 2];
        // The suffix alternates between 0 and 1, so each call brings text that differs from the
        // last. It is added to the untouched local copy, so the suffixes never pile up.
        screen.chat.updateMessage(target.id, target.content + QString::number(flip++ % 2),
                                  ChatMessage::TaskStatus::completed, kAgent, std::nullopt, {});
    }
};

QList<ChatGatewayMessageIdentity> historyOf(const QList<ChatMessage> &messages)
{
    QList<ChatGatewayMessageIdentity> history;
    history.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        const bool isUser = message.role == ChatMessage::ChatRole::user;
        // Only user messages have their key read, so they must have one; the pending reply has
        // none and is passed over. A first question from seed 3 becomes "key-3-0:user".
        history.append({ChatMessage::roleRawValue(message.role), ChatMessage::uuidText(message.id),
                        isUser ? std::optional(*message.idempotencyKey + QStringLiteral(":user")) : std::nullopt});
    }
    return history;
}

// `history` is computed from `messages`, so it must stay declared after it; callers supply only
// the messages. Each call works on the same unchanged input and drops the result.
struct Backfill
{
    QList<ChatMessage> messages;
    QList<ChatGatewayMessageIdentity> history = historyOf(messages);

    void operator()() const { ChatMessageGatewayIdentityBinder::applying(messages, history); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;

    {
        StreamingScreen shortChat(kShortChat), longChat(kLongChat);
        const BenchFigure::Series deltas =
            BenchFigure::divided(BenchFigure::interleavedMs([&] { longChat.streamRound(); }, [&] { shortChat.streamRound(); }),
                                 kDeltasPerRound);
        BenchFigure::print("stream delta, 50 messages", deltas.baselineAlone(), "-");
        BenchFigure::print("stream delta, 5,000 messages (vs 50)", deltas, "<= 0.5 ms and <= 1.3x");
    }
    BenchFigure::print("stream 2,000 deltas into one reply, per delta (vs 16.7 ms frame)",
                       BenchFigure::against(longReplyPerDeltaMs(), 1000.0 / 60.0), "<< 1x");

    const QList<ChatMessage> longChat = makeChat(kLongChat, 4);
    const auto parse = bareReadAndParse(longChat, folder.filePath(QStringLiteral("chat.json")));
    {
        Screen screen;
        // An empty second agent to switch away to, so that each switch back to the long chat has a
        // timeline to build.
        screen.chat.runtimeState()->setMessages(QStringLiteral("other"), {});
        screen.chat.runtimeState()->setMessages(kAgent, longChat);
        BenchFigure::print("switch: timeline of decoded 5,000 (vs read+parse)",
                           BenchFigure::interleavedMsAfter([&] { screen.feed.setAgentId(QStringLiteral("other")); },
                                                           [&] { screen.feed.setAgentId(kAgent); }, [] {}, parse),
                           "switch with load <= 2x");
    }

    {
        UpdatingScreen shortChat(kShortChat), longChat(kLongChat);
        BenchFigure::print("update in place, 5,000 messages (vs 50)",
                           BenchFigure::interleavedMs([&] { longChat.update(); }, [&] { shortChat.update(); }, kDeltasPerRound),
                           "-");
    }

    {
        const Backfill large{makeChat(kLongChat, 3)};
        // Ten runs of 500 cover about as many messages as one of 5,000, so linear work comes out
        // near 1x. Quadratic work would give 5,000² / (10 × 500²) = 10x.
        const Backfill small{makeChat(500, 3)};
        BenchFigure::print("identity backfill, 5,000 (vs 10x 500)",
                           BenchFigure::interleavedMs(large, [&] {
                               for (int i = 0; i < 10; ++i)
                                   small();
                           }),
                           "~1x when linear (10x if quadratic)");
    }

    {
        const QList<ChatMessage> older = makeChat(1000, 5);
        const QList<ChatMessage> recent = makeChat(4000, 6);
        Screen screen;
        // The tail has the same ids as `recent`, so going from one to the other only adds messages
        // in front. Both parts bring their pending reply, making 5,002 messages.
        const QList<ChatMessage> all = older + recent;
        ChatTimelineListModel fresh;
        // Showing `recent` again takes the older messages back out, so each round has them to add
        // anew. The baseline resets a separate model directly, with no feed or chat state
        // involved.
        BenchFigure::print("older history: 1,000 before 4,000 (vs build 1,000)",
                           BenchFigure::interleavedMsAfter([&] { screen.show(recent); },
                                                           [&] { screen.chat.runtimeState()->setMessages(kAgent, all); },
                                                           [] {}, [&] { fresh.reset(older, {}, {}); }),
                           "-");
    }
    return 0;
}
