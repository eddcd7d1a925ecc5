/*
 * Produces the chat screens in two ways: small QML sheets that show one component by itself, and
 * the real chat page filled with a prepared conversation. The composer sheet and the page scenes
 * first reach the dashboard, then change its live state objects, and finally wait until the screen
 * shows the result. The terminal scene builds on the finished timeline scene. Scenes of one run
 * share that state, so the seeding code replaces or checks what an earlier scene may have left.
 */
#include "ScreenshotChatScenes.h"

#include "ScreenshotDashboardScenes.h"
#include "ScreenshotSceneRegistry.h"
#include "ScreenshotSidebarScenes.h"
#include "App/AppServices.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/Terminal/ShellTerminalView.h"
#include "Features/Chat/ViewModels/ChatPageViewModel.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Dashboard/DashboardPages.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/Window/DashboardWindowState.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QQuickItem>

namespace ScreenshotChatScenes {

using Result = ScreenshotStage::Result;

namespace {

// The numbered list stops for a paragraph and resumes at 4, so the renderer has to keep the given
// start number and not count from 1 again. Item 5 holds a quote inside a list item, and the table
// mixes left and right alignment.
const QString markdownNativeSample = QStringLiteral(
    "# Release plan\n\n"
    "The gateway upgrade ships in **two steps**, with ~~one~~ a single restart. See the "
    "[rollout notes](https://example.org/rollout) for details.\n\n"
    "## Steps\n\n"
    "1. Stop the old gateway\n2. Install the new core\n3. Start it again\n\n"
    "Once it answers:\n\n"
    "4. Check `orvane status`\n5. > Keep the old bundle for a day.\n\n"
    "- [x] Back up `orvane.json`\n- [ ] Tell the team\n\n"
    "| Step | Owner | Time |\n|:-----|:------|----:|\n| Backup | Ana | 5 min |\n| Upgrade | Li | 12 min |\n\n"
    "```sh\norvane gateway restart --port 18789\n```\n\n"
    "> Keep the old bundle until the new one answers.\n");

// Uses three ways of marking math: single dollars, backslash parentheses and double dollars for a
// block. Backslashes are doubled for C++, so the Markdown itself holds one. The figures agree with
// the text: ten times the steps divides the error by 100, and twice the steps by 4.
const QString markdownWebSample = QStringLiteral(
    "## Error bound\n\n"
    "For a step size $h$ the error shrinks as \\(O(h^2)\\), and summed over the interval:\n\n"
    "$$\\int_0^1 f(x)\\,dx \\approx \\frac{h}{2}\\sum_{i=0}^{n-1} \\bigl(f(x_i) + f(x_{i+1})\\bigr)$$\n\n"
    "| n | error |\n|---|---|\n| 10 | 8.3e-4 |\n| 100 | 8.3e-6 |\n\n"
    "Doubling $n$ divides the error by about **4**.\n");


// One Markdown view on a card, as wide as a chat bubble.
QCoro::Task<Result> showMarkdown(ScreenshotStage &stage, bool web)
{
    // Both variants give their view the id "view" and read root.sample, because the sheet around
    // them refers to those two names for its height, its readiness and its text.
    const QByteArray view = web ? QByteArrayLiteral("SelectableMarkdownView { id: view; width: parent.width; content: root.sample; "
                                                    "webContext: MarkdownWebContext {} }\n")
                                : QByteArrayLiteral("MarkdownTextView { id: view; width: parent.width; workspaceRootPath: \"\"; "
                                                    "message: MessageTextItem { content: root.sample } }\n");
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Chat\n"
                                                         "import Zorvath.Features.Markdown\n"
                                                         "Rectangle {\n"
                                                         "    id: root\n"
                                                         "    required property string sample\n"
                                                         "    readonly property bool isReady: view.isWebViewReady ?? true\n"
                                                         "    anchors.fill: parent\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    Rectangle {\n"
                                                         "        x: Units.spacingXL; y: Units.spacingXL\n"
                                                         "        width: 560; height: view.implicitHeight + 2 * Units.spacingL\n"
                                                         "        radius: Units.radiusL\n"
                                                         "        color: AppAppearance.cardBackgroundColor\n"
                                                         "        Item {\n"
                                                         "            x: Units.spacingL; y: Units.spacingL\n"
                                                         "            width: parent.width - 2 * Units.spacingL\n"
                                                         "            height: view.implicitHeight\n            ")
                                           + view + QByteArrayLiteral("        }\n    }\n}\n"),
                                       {{QStringLiteral("sample"), web ? markdownWebSample : markdownNativeSample}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    // The lambda gets its own copy of the item pointer and does not refer to the result object.
    QQuickItem *sheetItem = *sheet;
    auto waiting = stage.waitUntil([sheetItem] { return sheetItem->property("isReady").toBool(); },
                                       QStringLiteral("the Markdown view to be ready"));
    co_return co_await std::move(waiting);
}

// Selects how far seedComposer goes: SlashPanel stops after the shared setup with a short command
// typed, while Filled goes on to queued messages, attachments and a long text.
enum class ComposerScene { Filled, SlashPanel };

// A typed message with an image and a document attached, two queued
// messages, and a chosen model that offers several efforts.
std::expected<void, QString> seedComposer(const DashboardWindow &parts, ChatComposerState *state, ComposerScene scene)
{
    // Has to run first, since the agents offered by the composer are read from the navigation
    // state further down.
    ScreenshotSidebarScenes::seedSidebar(parts);
    const QString folder = HomeDirectory::filePath(QStringLiteral("Composer"));
    QDir().mkpath(folder);
    // The chart is drawn here and not loaded, so the scene needs no image file of its own.
    QImage picture(240, 160, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 240, 160);
    gradient.setColorAt(0, QColor(0xf0, 0x7b, 0x3f));
    gradient.setColorAt(1, QColor(0xff, 0xd1, 0x66));
    painter.fillRect(picture.rect(), gradient);
    // Painting must have ended before the image is saved below, and the painter would otherwise
    // stay active until the function returns.
    painter.end();
    const QString chart = folder + QStringLiteral("/sales-chart.png");
    const QString brief = folder + QStringLiteral("/Q3 product brief.pdf");
    QFile briefFile(brief);
    // The checks run from left to right and stop at the first failure, so the brief is not touched
    // if the chart could not be saved. The brief holds nothing but a PDF header, so it serves as a
    // named attachment and not as a readable document.
    if (!picture.save(chart) || !briefFile.open(QIODevice::WriteOnly) || briefFile.write("%PDF-1.4") < 0)
        return std::unexpected(QStringLiteral("could not write the composer fixtures in %1").arg(folder));

    ChatComposerDraft *draft = state->draft();
    draft->setAvailableAgents(parts.navigation->state()->availableAgents());
    // The ids start with the group's id. For OpenRouter the id is "openrouter/openai/gpt-5" while
    // the text beside it drops the first part and reads "openai/gpt-5". The active model set below
    // must be one of these ids to match an entry.
    draft->setModelGroups({
        {QStringLiteral("quorvex"), QStringLiteral("Quorvex"),
         {{QStringLiteral("quorvex/glm-5"), QStringLiteral("quorvex/glm-5"), {}, QStringLiteral("quorvex/glm-5")},
          {QStringLiteral("quorvex/kimi-k2"), QStringLiteral("quorvex/kimi-k2"), {}, QStringLiteral("quorvex/kimi-k2")}}},
        {QStringLiteral("openrouter"), QStringLiteral("OpenRouter"),
         {{QStringLiteral("openrouter/openai/gpt-5"), QStringLiteral("openai/gpt-5"), {},
           QStringLiteral("openrouter/openai/gpt-5")}}},
    });
    state->setActiveComposerModel(QStringLiteral("openrouter/openai/gpt-5"));
    // Set after the model, so that the chosen effort is the last word even if changing the model
    // touches it.
    state->setActiveComposerEffort(ThinkingEffort::medium);
    // Empty when the selected agent has no selected session. The queue below takes the value
    // either way, as messages are queued per session.
    const std::optional<QUuid> session = parts.sessions->selectedSessionId(parts.sessions->selectedAgentId());
    // Attachments are cleared because the filled composer may have been shown earlier in the same
    // run with the same draft. Returning here leaves the message queue as it was.
    if (scene == ComposerScene::SlashPanel) {
        draft->setAttachedFiles({});
        draft->setInputText(QStringLiteral("/s"));
        return {};
    }
    // Queues the two messages only when this session has none, so that reaching the scene again
    // does not double them. The second has no text and two files, which covers a queued message
    // made of attachments alone.
    if (draft->pending().messages(session).isEmpty()) {
        draft->pending().enqueue(session, QStringLiteral("Then turn the summary into three slides"), {});
        draft->pending().enqueue(session, QString(), {QUrl::fromLocalFile(chart), QUrl::fromLocalFile(brief)});
        // The messages were added to the queue directly and not through the draft, so the draft is
        // asked to announce the change once both are in.
        draft->notifyPendingChanged();
    }
    draft->setAttachedFiles({QUrl::fromLocalFile(chart), QUrl::fromLocalFile(brief)});
    draft->setInputText(QStringLiteral("Summarise the attached chart and brief for the weekly report, "
                                       "and list the three biggest risks."));
    return {};
}

// Shows the composer card by itself on a plain sheet, but bound to the real chat page's view
// model. What seedComposer put into the shared state therefore appears without the chat page
// around it. The dashboard must be reached first because that state belongs to its window.
QCoro::Task<Result> showComposer(ScreenshotStage &stage, ComposerScene scene)
{
    const Result dashboardShown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!dashboardShown)
        co_return dashboardShown;
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    const auto seeded = seedComposer(parts, parts.composer, scene);
    if (!seeded)
        co_return std::unexpected(seeded.error());
    // The sheet takes its size from its parent and falls back to 0 while it has none. The card is
    // at most 720 wide and shrinks with the sheet so that a margin stays on both sides.
    const auto sheet = stage.showSheet(QByteArrayLiteral("import QtQuick\n"
                                                         "import Zorvath.DesignSystem\n"
                                                         "import Zorvath.Features.Chat\n"
                                                         "Rectangle {\n"
                                                         "    id: sheet\n"
                                                         "    required property ChatPageViewModel page\n"
                                                         "    width: parent ? parent.width : 0\n"
                                                         "    height: parent ? parent.height : 0\n"
                                                         "    color: AppAppearance.windowBackgroundColor\n"
                                                         "    ChatComposerCard {\n"
                                                         "        anchors.horizontalCenter: parent.horizontalCenter\n"
                                                         "        anchors.bottom: parent.bottom\n"
                                                         "        anchors.bottomMargin: Units.spacingXL\n"
                                                         "        width: Math.min(720, sheet.width - 2 * Units.spacingXL)\n"
                                                         "        page: sheet.page\n"
                                                         "    }\n"
                                                         "}\n"),
                                       {{QStringLiteral("page"),
                                         QVariant::fromValue(stage.app()->services()->dashboardPages()->chatPage())}});
    if (!sheet)
        co_return std::unexpected(sheet.error());
    QQuickItem *sheetItem = *sheet;
    // A height above 0 means the sheet has been given a parent with a size, because its height is
    // 0 before that.
    auto waiting = stage.waitUntil([sheetItem] { return sheetItem->height() > 0; },
                                       QStringLiteral("the composer to be laid out"));
    co_return co_await std::move(waiting);
}

// Builds a message dated back from now. An assistant message also gets an end time 14 seconds
// after its start: with minutesAgo at 29 it starts 1,740 seconds ago and ends 1,726 seconds ago.
// With 0 the end would lie in the future, so the streaming answer in seedChatTimeline clears it
// again.
ChatMessage timelineMessage(ChatMessage::ChatRole role, const QString &text, qint64 minutesAgo)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = role;
    message.content = text;
    message.timestamp = QDateTime::currentDateTime().addSecs(-minutesAgo * 60);
    if (role == ChatMessage::ChatRole::assistant)
        message.completedAt = message.timestamp->addSecs(14);
    return message;
}

// A few dozen turns about a release, ending with a table, a code block, a
// background task's notice and a question whose answer is still streaming.
QList<ChatMessage> timelineConversation()
{
    using Role = ChatMessage::ChatRole;
    QList<ChatMessage> messages;
    const QStringList topics{QStringLiteral("the changelog"), QStringLiteral("the migration notes"),
                             QStringLiteral("the smoke tests"), QStringLiteral("the installer"),
                             QStringLiteral("the release branch"), QStringLiteral("the blog post"),
                             QStringLiteral("the support macros"), QStringLiteral("the rollout plan"),
                             QStringLiteral("the crash reports"), QStringLiteral("the translations"),
                             QStringLiteral("the docs site"), QStringLiteral("the beta feedback")};
    // Twelve topics, 12 minutes apart, give 24 messages. The first question is 180 minutes old and
    // the last 180 - 11 * 12 = 48, with its answer at 47. The messages after the loop start at 30
    // minutes, so the whole list stays in time order. More topics or a smaller step would need
    // those times checked again.
    qint64 minutesAgo = 180;
    for (const QString &topic : topics) {
        messages.append(timelineMessage(Role::user, QStringLiteral("Can you check %1 before the release?").arg(topic), minutesAgo));
        messages.append(timelineMessage(
            Role::assistant,
            QStringLiteral("I went through **%1**. Two things stand out:\n\n- one item still points at the old version\n"
                           "- the wording of the last step is unclear\n\nI fixed both in `release/notes.md`.")
                .arg(topic),
            minutesAgo - 1));
        minutesAgo -= 12;
    }
    // Taken while the list holds just the 24 topic messages. Index 24 - 3 = 21 is the answer about
    // the docs site, since questions sit at even indexes and answers at odd ones. Messages
    // appended before this line would shift it to another one.
    const QUuid reportId = messages.at(messages.size() - 3).id;
    messages.append(timelineMessage(Role::user, QStringLiteral("How did the three release candidates compare?"), 30));
    messages.append(timelineMessage(
        Role::assistant,
        QStringLiteral("Here are the numbers from the nightly runs:\n\n"
                       "| Build | Start-up | Memory | Failed tests |\n|---|---:|---:|---:|\n"
                       "| rc1 | 1.9 s | 212 MB | 4 |\n| rc2 | 1.4 s | 188 MB | 1 |\n| rc3 | 1.3 s | 181 MB | 0 |\n\n"
                       "**rc3** is the one to ship."),
        29));
    messages.append(timelineMessage(Role::user, QStringLiteral("Write the check that keeps the version in step."), 20));
    messages.append(timelineMessage(
        Role::assistant,
        QStringLiteral("This script fails the build when the two versions differ:\n\n```bash\n#!/bin/sh\n"
                       "app=$(jq -r .version package.json)\ncore=$(jq -r .core manifest.json)\n"
                       "if [ \"$app\" != \"$core\" ]; then\n  echo \"version mismatch: $app vs $core\" >&2\n  exit 1\nfi\n```\n\n"
                       "Run it from `scripts/` before tagging."),
        19));
    // The notice is an ordinary assistant message whose scroll target is an earlier answer. The
    // target is set before the append, because the list stores a copy.
    ChatMessage notice = timelineMessage(Role::assistant, QStringLiteral("The background task of Main has finished."), 8);
    notice.scrollTargetId = reportId;
    messages.append(notice);
    // The conversation ends on a question with no stored answer. The reply is added by
    // seedChatTimeline as a running stream.
    messages.append(timelineMessage(Role::user, QStringLiteral("Draft the announcement for the team."), 1));
    return messages;
}

// The conversation as the selected chat of the agent "main", with the answer
// to its last question streaming in. Returns the streaming answer's id.
QUuid seedChatTimeline(const DashboardWindow &parts)
{
    // Replaces the agent list with a single entry whose id must equal the session's agentId and
    // the id used in the calls below.
    parts.navigation->state()->setAvailableAgents({{QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}}});
    ChatSession chat;
    chat.id = QUuid::createUuid();
    chat.agentId = QStringLiteral("main");
    chat.title = QStringLiteral("Release 2.4 preparation");
    chat.messages = timelineConversation();
    // The timestamp is optional, but timelineMessage sets it on every message it builds and the
    // conversation is never empty, so it can be read directly. The chat thus begins with its
    // oldest message.
    chat.createdAt = *chat.messages.constFirst().timestamp;
    chat.updatedAt = QDateTime::currentDateTime();
    parts.navigation->chatSessionStore()->saveSession(chat);
    // Saving may still be under way when saveSession returns. Waiting here makes sure the session
    // is written before the switch below asks for it.
    parts.navigation->chatSessionStore()->waitForPendingWrites();
    parts.sessions->switchSession(chat.id, QStringLiteral("main"));
    parts.dashboard->selectTab(DashboardTab::Chat);

    // The answer exists in the runtime state alone and is not part of the saved session. It is
    // added after the switch, so that loading the stored messages does not come after it. No end
    // time and the loading status mark it as still being written.
    ChatMessage reply = timelineMessage(ChatMessage::ChatRole::assistant, {}, 0);
    reply.completedAt.reset();
    reply.taskStatus = ChatMessage::TaskStatus::loading;
    parts.chat->runtimeState()->appendMessage(QStringLiteral("main"), reply);
    // The reply's id ties the partial text to the empty message just appended. The text breaks off
    // in mid-sentence, as a stream in progress would.
    parts.chat->runtimeState()->updateActiveStreamState(
        reply.id, QStringLiteral("Hi all, release 2.4 is ready to go out on Thursday. Start-up is faster, memory use is"), {});
    return reply.id;
}

// Ends with the seeded conversation at its newest message. showTerminal also starts with this, so
// a change to the final state here affects both scenes.
QCoro::Task<Result> showChatTimeline(ScreenshotStage &stage)
{
    const Result shown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!shown)
        co_return shown;
    seedChatTimeline(stage.app()->services()->dashboardWindow());
    QQuickWindow *window = stage.window();
    // Settled: the session switch's timed scrolls are done and the newest row shows.
    auto waiting = stage.waitUntil(
        [window] {
            // The page and its timeline are looked up anew at each check, because they may not
            // exist at first and a stored pointer could outlast its item. A missing page simply
            // means "not yet".
            QQuickItem *chatPage = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("chatPage"));
            auto *timeline = chatPage ? chatPage->property("timeline").value<QQuickItem *>() : nullptr;
            // Being at the bottom is not enough by itself, since the list may be there for a
            // moment between two timed scrolls.
            return timeline && timeline->isVisible() && timeline->property("isAtBottom").toBool()
                && timeline->property("autoScrollMode").toInt() == 0;
        },
        QStringLiteral("the chat timeline to settle at its newest message"));
    const Result settled = co_await std::move(waiting);
    if (!settled)
        co_return settled;
    // Once the chat has loaded: a deployment name long enough that the model chip must elide it.
    stage.app()->services()->dashboardWindow().composer->setActiveComposerModel(QStringLiteral(
        "openrouter/anthropic/claude-opus-4-1-20250805-extended-thinking-preview-eu-west-dedicated-capacity-deployment"));
    // No wait follows the model change, so the result returned is the one from the timeline
    // settling.
    co_return settled;
}

// Searches the terminal's rows from the top and returns the first whole line that begins with the
// prefix, or an empty string if there is none. Text further along a line does not count, and
// showTerminal depends on that to tell output from the command as typed.
QString terminalLineStartingWith(const TerminalSession &session, const QString &prefix)
{
    for (int line = 0; line < session.rows(); ++line) {
        if (const QString text = session.lineText(line); text.startsWith(prefix))
            return text;
    }
    return {};
}

// The conversation with the terminal open below it: the shell's prompt, a
// command typed into it and its output.
QCoro::Task<Result> showTerminal(ScreenshotStage &stage)
{
    const Result shown = co_await showChatTimeline(stage);
    if (!shown)
        co_return shown;
    DashboardWindowState *windowState = stage.app()->services()->dashboardWindow().windowState;
    // The height is set first, so the panel has its final size from the moment it opens.
    windowState->setTerminalHeight(220);
    windowState->setTerminalOpen(true);
    QQuickWindow *window = stage.window();
    // Finds the view again on each call and gives null while it does not exist or if the item is
    // of another type. Callers inside a wait must therefore check the result.
    const auto terminal = [window] {
        return qobject_cast<ShellTerminalView *>(ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("shellTerminal")));
    };
    // The prompt's text depends on the shell, so it is recognised by its effect: a running shell
    // whose cursor has moved away from the first column has printed something on that line.
    auto prompting = stage.waitUntil(
        [terminal] {
            ShellTerminalView *view = terminal();
            return view && view->isRunning() && view->session()->cursorCol() > 0;
        },
        QStringLiteral("the shell's prompt"));
    const Result prompted = co_await std::move(prompting);
    if (!prompted)
        co_return prompted;
    // The carriage return stands for the Enter key and makes the shell run the line. The view can
    // be used unchecked here because the wait just above has succeeded.
    terminal()->typeText(QStringLiteral("echo \"Workspace: $PWD\"; ls -a\r"));
    // The echoed command also contains "Workspace: ", but after the prompt and "echo", so a line
    // that starts with it is output. The cursor check then waits for text on the current line
    // again, which is the next prompt once the listing has ended with a line break.
    auto answered = stage.waitUntil(
        [terminal] {
            ShellTerminalView *view = terminal();
            return view && !terminalLineStartingWith(*view->session(), QStringLiteral("Workspace: ")).isEmpty()
                && view->session()->cursorCol() > 0;
        },
        QStringLiteral("the command's output"));
    co_return co_await std::move(answered);
}

// Opens a new session for the selected agent and waits for the greeting, which takes the place of
// messages in an empty chat.
QCoro::Task<Result> showEmptyChat(ScreenshotStage &stage)
{
    const Result shown = co_await ScreenshotDashboardScenes::reachDashboard(stage);
    if (!shown)
        co_return shown;
    DashboardViewModel *dashboard = stage.app()->services()->dashboardViewModel();
    const DashboardWindow &parts = stage.app()->services()->dashboardWindow();
    // An earlier screen of the same run may have left a chat with messages open.
    parts.sessions->createNewSession(parts.sessions->selectedAgentId());
    dashboard->selectTab(DashboardTab::Chat);
    QQuickWindow *window = stage.window();
    auto waiting = stage.waitUntil(
        [window] {
            // The greeting may exist and still be hidden, so finding it is not enough. In Qt Quick
            // isVisible() is also false while a parent is hidden, so this waits for the chat tab
            // to be showing as well.
            QQuickItem *greeting = ScreenshotStage::itemNamed(window->contentItem(), QStringLiteral("chatGreeting"));
            return greeting && greeting->isVisible();
        },
        QStringLiteral("the greeting of an empty chat"));
    co_return co_await std::move(waiting);
}

} // namespace

// These lambdas are coroutines themselves, unlike ones that just return a task. They capture
// nothing, so no closure data has to live on while they are suspended, but the stage is held by
// reference and must outlast the run of the scene. The order of the calls also matters for shared
// state: "composer" comes before "composer-slash", which clears the attachments the first one
// leaves.
void registerScenes(ScreenshotSceneRegistry &registry)
{
    registry.add(QStringLiteral("chat-bubbles"),
                 QStringLiteral("Chat bubbles: user and assistant, attachments, media, work status, activity rows, file chips"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showChatBubbleSheet(); });
    registry.add(QStringLiteral("chat-file-chip-menu"), QStringLiteral("Chat bubbles: a file chip's menu under an answer"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await stage.showChatBubbleSheet(true); });
    registry.add(QStringLiteral("markdown-native"),
                 QStringLiteral("Assistant answer as native Markdown: headings, lists, task list, table, code, quote, link"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarkdown(stage, false); });
    registry.add(QStringLiteral("markdown-web"), QStringLiteral("Assistant answer in the Markdown web view: math typeset by KaTeX, a table"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showMarkdown(stage, true); });
    registry.add(QStringLiteral("composer"),
                 QStringLiteral("Composer: typed text, two attachments, queued messages, effort and model chips"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showComposer(stage, ComposerScene::Filled); });
    registry.add(QStringLiteral("composer-slash"), QStringLiteral("Composer: the slash-command panel open over the card"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> {
                     co_return co_await showComposer(stage, ComposerScene::SlashPanel);
                 });
    registry.add(QStringLiteral("chat-timeline"),
                 QStringLiteral("Chat page: a long conversation with Markdown tables and code, a notice and a streaming answer"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showChatTimeline(stage); });
    registry.add(QStringLiteral("terminal"), QStringLiteral("Chat page: the terminal panel below it, a command and its output"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showTerminal(stage); });
    registry.add(QStringLiteral("chat-empty"), QStringLiteral("Chat page of an empty chat: the greeting over the composer"),
                 [](ScreenshotStage &stage) -> QCoro::Task<Result> { co_return co_await showEmptyChat(stage); });
}

} // namespace ScreenshotChatScenes
