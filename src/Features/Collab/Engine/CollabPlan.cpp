/*
 * Turns a user's request into a plan of sub-tasks by a series of agent runs. `checkIntent` decides
 * whether the text gets a plain chat answer or becomes a collaboration; `start` then opens a
 * session and asks the commander what is unclear, and `answer` brings each user reply back into
 * that loop. `handleClarifyResult` picks the way on: wait for the user again, or go through
 * optional code research to `decompose`, which ends with a plan awaiting approval or a failed
 * session. State lives in the engine, and a run that waited on an agent must check `self` and the
 * engine's generation before it touches that state. Timed messages play beside the agent runs and
 * are stopped by raising `m_stagedRun`.
 */
#include "Features/Collab/Engine/CollabPlan.h"

#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Collab/Models/CommanderClarifyResponse.h"
#include "Features/Collab/Services/CommanderReplies.h"
#include "Features/Collab/Services/PlanReader.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Localization/I18n.h"
#include "Platform/TextBoundaries.h"

#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <expected>
#include <utility>

namespace {

// Role stored with the user's entries in the clarify history; `userAnswerCount` counts by it, so
// `answer` has to append with this same value.
const QString user = QStringLiteral("user");
// Once the history holds this many user answers, the commander's next reply is no longer read for
// questions and the plan goes ahead.
constexpr qsizetype maxUserAnswers = 3;
constexpr int researchTimeoutSeconds = 180;
constexpr int researchKeptCharacters = 3000;

const QStringList clarifyKeys{QStringLiteral("\"ready\""), QStringLiteral("\"questions\""), QStringLiteral("\"tasks\""),
                              QStringLiteral("\"summary\"")};
// Narrower than `clarifyKeys`: a chat answer whose only listed key is "summary" still counts as an
// answer for the user.
const QStringList answerKeys{QStringLiteral("\"ready\""), QStringLiteral("\"tasks\""), QStringLiteral("\"questions\"")};

// Appended to the first clarify prompt only. It asks for ready:false with questions in the first
// round and for JSON alone, which is the form `handleClarifyResult` can read.
const QString firstClarifyRules = QStringLiteral(
    "\n\n\u4f60\u5fc5\u987b\u5148\u4e0e\u7528\u6237\u8fdb\u884c brainstorm\uff0c\u901a\u8fc7\u63d0\u95ee\u5145\u5206"
    "\u4e86\u89e3\u9700\u6c42\u7ec6\u8282\u540e\u518d\u62c6\u89e3\u4efb\u52a1\u3002\n\u7b2c\u4e00\u8f6e\u5fc5\u987b"
    "\u8f93\u51fa ready:false \u5e76\u63d0\u51fa\u5173\u952e\u95ee\u9898\uff08\u6280\u672f\u6808\u3001\u529f\u80fd"
    "\u8303\u56f4\u3001\u4ea4\u4e92\u65b9\u5f0f\u3001\u89c6\u89c9\u98ce\u683c\u7b49\uff09\u3002\n\u53ea\u8f93\u51fa"
    " JSON\u3002");

QString shortUuid()
{
    // Without braces the UUID begins with a group of eight hex digits, so the cut ends just before
    // the first dash. It keeps the keys of one-off agent sessions apart.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// Case-sensitive substring test; an empty text matches none of the key lists used here.
bool containsAny(const QString &text, const QStringList &needles)
{
    return std::ranges::any_of(needles, [&text](const QString &needle) { return text.contains(needle); });
}

// Compared with lowercased text, so an entry with a capital letter would not match. They match as
// substrings: "bug" is also found in "bugs".
const QStringList researchKeywords{
    QStringLiteral("\u4ee3\u7801"), QStringLiteral("code"), QStringLiteral("\u4fee\u6539"),
    QStringLiteral("\u91cd\u6784"), QStringLiteral("refactor"), QStringLiteral("\u5b9e\u73b0"),
    QStringLiteral("implement"), QStringLiteral("fix"), QStringLiteral("bug"), QStringLiteral("\u67b6\u6784"),
    QStringLiteral("architecture"), QStringLiteral("\u6a21\u5757"), QStringLiteral("module"),
    QStringLiteral("\u63a5\u53e3"), QStringLiteral("api"), QStringLiteral("\u6570\u636e\u5e93"),
    QStringLiteral("database"), QStringLiteral("\u6dfb\u52a0\u529f\u80fd"), QStringLiteral("feature"),
    QStringLiteral("\u4f18\u5316"), QStringLiteral("optimize"), QStringLiteral("\u8fc1\u79fb"),
    QStringLiteral("migrate"),
};

// Each delay counts from the message before it, so at a scale of 1 these appear about 10, 25 and
// 45 seconds into the research. Message number i announces stage i + 1 of `researchStageLabels`,
// so keep both lists in step.
QList<CollabPlan::StagedMessage> researchMessages()
{
    return {{10.0, I18n::t(QStringLiteral("collab.research.message.modules"))},
            {15.0, I18n::t(QStringLiteral("collab.research.message.architecture"))},
            {20.0, I18n::t(QStringLiteral("collab.stage.research.collect"))}};
}

// Three messages for the four stages of `decomposeStageLabels`: the text of the first stage is
// posted by `decompose` itself at once, and these follow after about 10, 20 and 35 seconds at a
// scale of 1.
QList<CollabPlan::StagedMessage> decomposeMessages()
{
    return {{10.0, I18n::t(QStringLiteral("collab.stage.decompose.matchAgents"))},
            {10.0, I18n::t(QStringLiteral("collab.stage.decompose.dependencies"))},
            {15.0, I18n::t(QStringLiteral("collab.stage.decompose.plan"))}};
}

// Closes the research prompt: what to look at, the shape of the report, and that no code is to be
// written, since the findings only feed the later split into sub-tasks.
const QString researchRequirements = QStringLiteral(
    "\n\n[\u8c03\u7814\u8981\u6c42]\n"
    "1. \u5206\u6790\u5f53\u524d\u5de5\u4f5c\u76ee\u5f55\u7684\u9879\u76ee\u7ed3\u6784\uff08\u5173\u952e\u76ee\u5f55"
    "\u548c\u6587\u4ef6\uff09\n"
    "2. \u8bc6\u522b\u4e0e\u4efb\u52a1\u76f8\u5173\u7684\u6838\u5fc3\u6587\u4ef6\u548c\u6a21\u5757\n"
    "3. \u7406\u89e3\u73b0\u6709\u67b6\u6784\u6a21\u5f0f\uff08\u5982 MVC/MVVM\u3001\u4f9d\u8d56\u5173\u7cfb\u7b49"
    "\uff09\n"
    "4. \u53d1\u73b0\u53ef\u80fd\u7684\u6280\u672f\u7ea6\u675f\u6216\u6ce8\u610f\u4e8b\u9879\n\n"
    "[\u8f93\u51fa\u683c\u5f0f]\n"
    "\u7528\u7b80\u6d01\u7684\u7ed3\u6784\u5316\u6587\u672c\u8f93\u51fa\u8c03\u7814\u7ed3\u679c\uff0c\u5305\u542b"
    "\uff1a\n"
    "- \u9879\u76ee\u7ed3\u6784\u6982\u8ff0\n"
    "- \u4e0e\u4efb\u52a1\u76f8\u5173\u7684\u5173\u952e\u6587\u4ef6\u5217\u8868\uff08\u542b\u8def\u5f84\u548c\u7b80"
    "\u77ed\u8bf4\u660e\uff09\n"
    "- \u67b6\u6784\u8981\u70b9\n"
    "- \u5b9e\u73b0\u5efa\u8bae\u548c\u6ce8\u610f\u4e8b\u9879\n\n"
    "\u4e0d\u8981\u7f16\u5199\u4efb\u4f55\u4ee3\u7801\uff0c\u53ea\u505a\u8c03\u7814\u548c\u5206\u6790\u3002");

// Opens the decompose prompt and forbids the commander to assign a sub-task to itself; the agent
// descriptions follow directly after it.
const QString decomposeRole = QStringLiteral(
    "[Your Role]\n"
    "\u4f60\u662f Commander\uff08\u534f\u8c03\u8005\uff09\uff0c\u4f60\u7684\u804c\u8d23\u662f\u5c06\u4efb\u52a1\u62c6"
    "\u89e3\u5e76\u5206\u914d\u7ed9\u5408\u9002\u7684 Agent \u6267\u884c\u3002\n"
    "\u4f60\u7edd\u4e0d\u80fd\u628a\u4efb\u52a1\u5206\u914d\u7ed9\u81ea\u5df1\uff08commander\uff09\uff0c\u4e5f\u4e0d"
    "\u80fd\u81ea\u5df1\u6267\u884c\u4efb\u4f55\u5b50\u4efb\u52a1\u3002\n"
    "\u6bcf\u4e2a\u5b50\u4efb\u52a1\u90fd\u5fc5\u987b\u5206\u914d\u7ed9\u4e00\u4e2a\u5177\u4f53\u7684 Agent\u3002\n\n");

// Closes the decompose prompt. It names JSON fields such as `needs_recruit` and `affected_files`
// and asks for bare JSON, so a change of names here has to go together with the code that reads
// the plan. Sub-tasks with overlapping `affected_files` are announced to the commander as run one
// after another.
const QString decomposeRules = QStringLiteral(
    "\n\n\u8bf7\u5c06\u6b64\u4efb\u52a1\u62c6\u89e3\u4e3a\u5b50\u4efb\u52a1\u5e76\u5206\u914d\u7ed9\u5408\u9002\u7684 agent"
    "\u3002\n"
    "\u5bf9\u4e8e\u6765\u81ea Marketplace \u7684 agent\uff0c\u8bbe needs_recruit: true\u3002\n"
    "\u6bcf\u4e2a\u5b50\u4efb\u52a1\u7684 prompt \u5fc5\u987b\u5305\u542b\u534f\u540c\u76ee\u5f55\u534f\u8bae\u7684"
    "\u6587\u4ef6\u8bfb\u5199\u6307\u4ee4\u3002\n\n"
    "[\u6587\u4ef6\u96c6\u6807\u6ce8 - \u5e76\u53d1\u5b89\u5168]\n"
    "\u6bcf\u4e2a\u5b50\u4efb\u52a1\u5fc5\u987b\u5305\u542b affected_files \u5b57\u6bb5\uff08\u5b57\u7b26\u4e32\u6570"
    "\u7ec4\uff09\uff0c\u5217\u51fa\u8be5\u5b50\u4efb\u52a1\u9884\u8ba1\u4f1a\u4fee\u6539\u7684\u6587\u4ef6\u6216\u76ee"
    "\u5f55\uff1a\n"
    "- \u4fee\u6539\u5df2\u6709\u4ee3\u7801\uff1a\u5217\u51fa\u5177\u4f53\u6587\u4ef6\u8def\u5f84\uff0c\u5982 "
    "[\"src/models/user.py\", \"src/views/user_view.py\"]\n"
    "- \u65b0\u5efa\u9879\u76ee\u6216\u6a21\u5757\uff1a\u5217\u51fa\u5176\u9876\u5c42\u76ee\u5f55\uff0c\u5982 "
    "[\"artifacts/frontend\", \"artifacts/backend\"]\n"
    "- \u7eaf\u8c03\u7814\u6216\u6587\u6863\u4efb\u52a1\uff08\u4e0d\u4fee\u6539\u4ee3\u7801\u6587\u4ef6\uff09\uff1a"
    "\u4f7f\u7528\u7a7a\u6570\u7ec4 []\n"
    "\u7cfb\u7edf\u4f1a\u5c06 affected_files \u6709\u91cd\u53e0\u7684\u5b50\u4efb\u52a1\u4e32\u884c\u6267\u884c\uff0c"
    "\u907f\u514d\u4fee\u6539\u540c\u4e00\u6587\u4ef6\u7684\u5b50\u4efb\u52a1\u76f8\u4e92\u8986\u76d6\u3002\n\n"
    "[\u7f16\u7801\u89c4\u8303\u7ea6\u675f]\n"
    "\u5982\u679c\u4efb\u52a1\u6d89\u53ca\u7f16\u5199\u4ee3\u7801\uff0c\u6bcf\u4e2a\u5f00\u53d1\u7c7b\u5b50\u4efb\u52a1"
    "\u7684 prompt \u4e2d\u5fc5\u987b\u5305\u542b\u4ee5\u4e0b\u8981\u6c42\uff1a\n"
    "- \u4e25\u683c\u9075\u5faa context.md \u4e2d\u7684\u7f16\u7801\u89c4\u8303\uff0c\u7279\u522b\u662f API \u5b57"
    "\u6bb5\u547d\u540d\u4f7f\u7528 snake_case\n"
    "- \u4e25\u683c\u9075\u5faa\u67b6\u6784\u8bbe\u8ba1\u6587\u6863\u4e2d\u5b9a\u4e49\u7684\u63a5\u53e3\u5b57\u6bb5\u540d"
    "\u548c\u6570\u636e\u7ed3\u6784\uff0c\u4e0d\u5f97\u81ea\u884c\u66f4\u6539\n"
    "\u5982\u679c\u6709\u67b6\u6784\u8bbe\u8ba1\u5b50\u4efb\u52a1\uff0c\u540e\u7eed\u5f00\u53d1\u5b50\u4efb\u52a1\u7684 "
    "prompt \u4e2d\u5fc5\u987b\u6ce8\u660e\u8be5\u67b6\u6784\u6587\u6863\u7684\u8def\u5f84\u3002\n\n"
    "[\u90e8\u7f72\u6253\u5305\u5efa\u8bae]\n"
    "\u5982\u679c\u4efb\u52a1\u6d89\u53ca\u7f16\u5199\u4ee3\u7801\uff08\u524d\u7aef\u3001\u540e\u7aef\u3001\u5168\u6808"
    "\uff09\uff0c\u8bf7\u8003\u8651\u6dfb\u52a0\u6700\u540e\u4e00\u4e2a\u5b50\u4efb\u52a1\u201c\u90e8\u7f72\u4e0e\u6253"
    "\u5305\u201d\uff1a\u7f16\u5199\u542f\u52a8\u548c\u505c\u6b62\u811a\u672c\uff08start.sh\u3001stop.sh \u7b49\uff09"
    "\uff0c\u6c47\u603b\u5404\u6a21\u5757\u7684\u4f9d\u8d56\u5b89\u88c5\u4e0e\u6784\u5efa\u6b65\u9aa4\uff0c\u5e76\u7f16"
    "\u5199\u90e8\u7f72\u8bf4\u660e\u3002\u8be5\u5b50\u4efb\u52a1\u5fc5\u987b\u4f9d\u8d56\u6240\u6709\u5f00\u53d1\u5b50"
    "\u4efb\u52a1\u548c\u6240\u6709\u6d4b\u8bd5\u6216\u9a8c\u8bc1\u5b50\u4efb\u52a1\uff0c\u786e\u4fdd\u6253\u5305\u7684"
    "\u662f\u5df2\u9a8c\u8bc1\u7684\u6210\u679c\u3002\u7eaf\u6587\u6863\u3001\u8bbe\u8ba1\u6216\u8c03\u7814\u4efb\u52a1"
    "\u4e0d\u9700\u8981\u6b64\u5b50\u4efb\u52a1\u3002\n\n"
    "\u53ea\u8f93\u51fa JSON\uff0c\u4e0d\u8981\u6709\u4efb\u4f55\u5176\u4ed6\u6587\u5b57\u3002");

bool looksLikeCodeWork(const CollabSession &session)
{
    // The space keeps a keyword from arising across the seam between the end of the context and
    // the start of the description. Either text alone is enough for a match.
    const QString text = (session.taskContext + QStringLiteral(" ") + session.taskDescription).toLower();
    return std::ranges::any_of(researchKeywords, [&text](const QString &keyword) { return text.contains(keyword); });
}

// Builds a list in which the first stage already runs and the rest are pending; the position
// serves as the stage's number.
QList<DecomposeStage> freshStages(const QStringList &labels)
{
    QList<DecomposeStage> stages;
    for (qsizetype i = 0; i < labels.size(); ++i)
        stages.append({i, labels.at(i), i == 0 ? DecomposeStage::Status::inProgress : DecomposeStage::Status::pending});
    return stages;
}

} // namespace

// The engine is the parent object and deletes the plan along with itself. That can happen while a
// coroutine waits, so the coroutines hold a QPointer to the plan and test it before they use
// `m_engine` again.
CollabPlan::CollabPlan(CollabViewModel &engine)
    : QObject(&engine)
    , m_engine(engine)
{
}

// The order matters: `advanceStages` finds a stage by the index of the message just posted, and
// the first label is running from the start.
QStringList CollabPlan::decomposeStageLabels()
{
    return {I18n::t(QStringLiteral("collab.stage.decompose.start")),
            I18n::t(QStringLiteral("collab.stage.decompose.matchAgents")),
            I18n::t(QStringLiteral("collab.stage.decompose.dependencies")),
            I18n::t(QStringLiteral("collab.stage.decompose.plan"))};
}

QStringList CollabPlan::researchStageLabels()
{
    return {I18n::t(QStringLiteral("collab.stage.research.scan")),
            I18n::t(QStringLiteral("collab.stage.research.modules")),
            I18n::t(QStringLiteral("collab.stage.research.architecture")),
            I18n::t(QStringLiteral("collab.stage.research.collect"))};
}

void CollabPlan::startStagedMessages(const QList<StagedMessage> &messages, bool updateDecomposeStages,
                                     bool updateResearchStages)
{
    // The new number ends an earlier series: its coroutine finds another value after its sleep and
    // returns without posting.
    const quint64 run = ++m_stagedRun;
    if (updateDecomposeStages)
        m_engine.setDecomposeStages(freshStages(decomposeStageLabels()));
    if (updateResearchStages)
        m_engine.setResearchStages(freshStages(researchStageLabels()));
    // Not awaited: the coroutine runs up to its first sleep and then goes on by itself beside the
    // agent run. It therefore takes the messages by value, as the caller's list may be gone when
    // it wakes.
    playStagedMessages(run, messages, updateDecomposeStages, updateResearchStages);
}

// No timer is stopped here. A sleeping series wakes once more, sees that its number is out of date
// and ends.
void CollabPlan::cancelStagedMessages()
{
    ++m_stagedRun;
}

QCoro::Task<> CollabPlan::playStagedMessages(quint64 run, QList<StagedMessage> messages, bool updateDecomposeStages,
                                             bool updateResearchStages)
{
    QPointer<CollabPlan> self(this);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // Seconds to whole milliseconds with the fraction dropped: 8.0 at a scale of 0.5 gives
        // 4000. The scale is read anew for each message.
        const auto delay =
            std::chrono::milliseconds(qint64(messages.at(i).delaySeconds * 1000.0 * m_engine.timings().stagedDelayScale));
        co_await QCoro::sleepFor(delay);
        // `self` has to be tested first, since `m_stagedRun` is a member of the object that may
        // have been deleted during the sleep.
        if (!self || m_stagedRun != run)
            co_return;
        m_engine.postCommanderMessage(messages.at(i).text);
        if (updateDecomposeStages)
            advanceStages(true, i);
        if (updateResearchStages)
            advanceStages(false, i);
    }
}

// After the message at `reached`, its stage is done and the next one runs;
// the last stage waits for the turn to end.
void CollabPlan::advanceStages(bool decomposeStages, qsizetype reached)
{
    QList<DecomposeStage> stages = decomposeStages ? m_engine.decomposeStages() : m_engine.researchStages();
    // With four stages, message 0 completes stage 0 and starts stage 1, and message 2 completes
    // stage 2 and starts stage 3. The test also covers an empty or shorter list, where the indexes
    // below would be out of range.
    if (reached + 1 >= stages.size())
        return;
    stages[reached].status = DecomposeStage::Status::completed;
    stages[reached + 1].status = DecomposeStage::Status::inProgress;
    if (decomposeStages)
        m_engine.setDecomposeStages(stages);
    else
        m_engine.setResearchStages(stages);
}

// Called when the agent's turn is over. A quick reply may come before the later messages were
// posted, so every stage is closed, not just the last. Call it after `cancelStagedMessages`, or a
// waking series could set a stage back to running.
void CollabPlan::completeAllStages(bool decomposeStages)
{
    QList<DecomposeStage> stages = decomposeStages ? m_engine.decomposeStages() : m_engine.researchStages();
    if (stages.isEmpty())
        return;
    for (DecomposeStage &stage : stages)
        stage.status = DecomposeStage::Status::completed;
    if (decomposeStages)
        m_engine.setDecomposeStages(stages);
    else
        m_engine.setResearchStages(stages);
}

// Shown about 8 and 18 seconds into a clarify turn at a scale of 1; a reply that comes sooner
// cancels what is left. These messages have no stage list.
QList<CollabPlan::StagedMessage> CollabPlan::clarifyStagedMessages()
{
    return {{8.0, I18n::t(QStringLiteral("collab.clarify.stage.complexity"))},
            {10.0, I18n::t(QStringLiteral("collab.clarify.stage.moreInfo"))}};
}

// Returns the chat answer to show, or nullopt when the text should be treated as a collaboration.
// Up to two agent runs are made: one to classify, one to answer. If either of them already replies
// in the commander's JSON form, that reply is kept in `m_prefetchedClarifyOutput` for `start`.
QCoro::Task<std::optional<QString>> CollabPlan::checkIntent(QString text)
{
    QPointer<CollabPlan> self(this);
    m_engine.ensureCommanderAgent();
    const std::optional<QString> intent = co_await m_engine.runAgentCommand(
        CollabViewModel::commanderId, QStringLiteral("quorvex-intent-") + shortUuid(), QStringLiteral("[Check Intent]\n") + text,
        std::nullopt, std::nullopt);
    if (!self)
        co_return std::nullopt;
    const QString reply = CommanderReplies::replyText(intent);
    const QString upper = reply.toUpper();
    // A reply that holds both words counts as a collaboration, so hesitant wording does not skip
    // the planning.
    const bool direct = upper.contains(QLatin1String("DIRECT")) && !upper.contains(QLatin1String("COLLAB"));
    if (!direct) {
        if (upper.contains(QLatin1String("COLLAB")))
            co_return std::nullopt;
        // The commander went straight to clarifying in place of naming an intent. Keeping the
        // reply lets `start` use it without asking a second time.
        if (containsAny(reply, clarifyKeys)) {
            m_prefetchedClarifyOutput = reply;
            co_return std::nullopt;
        }
        // True when the reply has at most two characters, the empty reply of a failed run
        // included; that is too little to judge by, so it becomes a collaboration. A longer reply
        // without either word goes on to the chat run below, just like a direct one.
        if (leadingCharacters(reply, 2) == reply)
            co_return std::nullopt;
    }

    // A new session key, so the chat run does not share the key of the intent check, and the
    // user's text goes out without the intent heading.
    const std::optional<QString> answered = co_await m_engine.runAgentCommand(
        CollabViewModel::commanderId, QStringLiteral("quorvex-chat-") + shortUuid(), text, std::nullopt, std::nullopt);
    if (!self)
        co_return std::nullopt;
    const QString answer = CommanderReplies::replyText(answered);
    if (containsAny(answer, answerKeys)) {
        m_prefetchedClarifyOutput = answer;
        co_return std::nullopt;
    }
    // No answer to show: nullopt hands the text on to the collaboration path, so the user does not
    // get an empty message.
    if (answer.isEmpty())
        co_return std::nullopt;
    co_return answer;
}

// The id has a resolution of one second, so two starts in the same second would collide. A counter
// is then added: the base, then the base with -2, then with -3.
QString CollabPlan::newSessionId(const QDateTime &now) const
{
    const QString base = CollabViewModel::collabFolderPrefix + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString id = base;
    // The current session is compared as well as the disk, because its folder need not exist yet.
    for (int suffix = 2; QFileInfo::exists(CollabViewModel::collabDirPath(id)) || (m_engine.session() && m_engine.session()->id == id); ++suffix)
        id = base + QStringLiteral("-%1").arg(suffix);
    return id;
}

// Opens a session for the task and runs the first clarify round. `task` is taken by value because
// the coroutine can outlive the caller's string.
QCoro::Task<> CollabPlan::start(QString task)
{
    m_engine.resetForNewCollaboration();
    // Read after the reset, so the number belongs to this collaboration; later steps compare
    // against it to notice that they were overtaken.
    const quint64 generation = m_engine.generation();
    m_engine.ensureCommanderAgent();

    const QDateTime now = QDateTime::currentDateTime();
    CollabSession session;
    session.id = newSessionId(now);
    session.taskDescription = task;
    session.summary = I18n::t(QStringLiteral("collab.summary.gathering"));
    session.createdAt = now;
    m_engine.setSession(session);
    const QString agents = m_engine.buildAgentDescriptions();

    if (m_prefetchedClarifyOutput) {
        // Taken out and cleared in one step, so the reply serves this start alone and cannot be
        // mistaken for the reply to a later task.
        const std::optional<QString> prefetched = std::exchange(m_prefetchedClarifyOutput, std::nullopt);
        if (m_engine.isCancelled()) {
            m_engine.setIsRunning(false);
            co_return;
        }
        co_await handleClarifyResult(prefetched, generation);
        co_return;
    }

    const QString prompt = QStringLiteral("[Clarify Task]\n") + agents + QStringLiteral("\n\n[User Task]\n") + task
                           + firstClarifyRules;
    co_await askCommanderToClarify(prompt, generation);
}

// Counts rounds by what is in the history, so there is no separate counter to keep in step or
// reset.
qsizetype CollabPlan::userAnswerCount() const
{
    return std::ranges::count_if(m_engine.clarifyHistory(), [](const ClarifyEntry &entry) { return entry.role == user; });
}

// Ends the current run and leaves the next move to the user, whose reply comes in through
// `answer`. The text goes into the history as well as the chat, since `laterClarifyPrompt` builds
// the conversation from the history.
void CollabPlan::waitForUser(const QString &commanderText)
{
    m_engine.appendClarifyEntry(CollabViewModel::commanderId, commanderText);
    m_engine.setPhase(CollabPhase::Clarifying);
    m_engine.setIsRunning(false);
    m_engine.postCommanderMessage(commanderText);
}

void CollabPlan::askFallbackQuestion()
{
    waitForUser(I18n::t(QStringLiteral("collab.clarify.fallbackQuestion")));
}

void CollabPlan::setTaskContext(const QString &context)
{
    m_engine.updateSession([&context](CollabSession &session) { session.taskContext = context; });
}

// `decomposePrompt` carries the context but not the description, so an empty context would leave
// the commander without the task itself.
void CollabPlan::setTaskContextToDescriptionIfEmpty()
{
    if (m_engine.session() && m_engine.session()->taskContext.isEmpty())
        setTaskContext(m_engine.session()->taskDescription);
}

// Decides what follows a clarify reply. The order of the cases matters: the answer limit comes
// first, then a ready reply with context, then questions, and last a reply that could not be used.
// A missing output passes through the same cases and ends in the last one.
QCoro::Task<> CollabPlan::handleClarifyResult(std::optional<QString> output, quint64 generation)
{
    const std::optional<QString> cleaned = CommanderReplies::cleaned(output);
    const bool answered = userAnswerCount() >= 1;

    // With three answers in the history the plan goes ahead whatever this reply says, which bounds
    // the loop of questions.
    if (userAnswerCount() >= maxUserAnswers) {
        setTaskContextToDescriptionIfEmpty();
        m_engine.appendClarifyEntry(CollabViewModel::commanderId, I18n::t(QStringLiteral("collab.clarify.enoughEntry")));
        m_engine.postCommanderMessage(I18n::t(QStringLiteral("collab.clarify.enoughMessage")));
        co_await runResearchThenDecompose(generation);
        co_return;
    }

    const std::optional<QString> json = CommanderReplies::extractJSON(cleaned);
    // A reply without JSON becomes an error value too, so the tests below treat it like JSON that
    // failed to decode.
    const auto reply = json ? CommanderClarifyResponse::decode(*json)
                            : std::expected<CommanderClarifyResponse, QString>(std::unexpected(QString()));
    if (reply && reply->ready && reply->context) {
        // Ready before the user has said anything: the context is shown as the commander's message
        // and the user has to respond first. The same reply after one answer is accepted as the
        // task context.
        if (!answered) {
            waitForUser(*reply->context);
            co_return;
        }
        setTaskContext(*reply->context);
        m_engine.appendClarifyEntry(CollabViewModel::commanderId, I18n::t(QStringLiteral("collab.clarify.confirmedEntry")));
        co_await runResearchThenDecompose(generation);
        co_return;
    }
    // Also reached by a reply that says ready but brings no context, as long as it holds
    // questions.
    if (reply && reply->questions) {
        waitForUser(*reply->questions);
        co_return;
    }
    // No usable reply. In the first round a fixed question keeps the talk going; after an answer,
    // the original description becomes the context and planning goes on without another question.
    if (!answered) {
        askFallbackQuestion();
        co_return;
    }
    if (m_engine.session())
        setTaskContext(m_engine.session()->taskDescription);
    co_await runResearchThenDecompose(generation);
}

// Needs a current session, which `answer` has checked. Each round repeats the task and the talk so
// far in full.
QString CollabPlan::laterClarifyPrompt(const QString &reply) const
{
    QStringList history;
    // Stops one short of the end: `answer` has just appended the latest reply, and it gets its own
    // section below. With a question and one answer in the history, only the question is listed
    // here. An empty history is fine, since 1 is not less than 0.
    for (qsizetype i = 0; i + 1 < m_engine.clarifyHistory().size(); ++i) {
        const ClarifyEntry &entry = m_engine.clarifyHistory().at(i);
        history.append((entry.role == CollabViewModel::commanderId ? QStringLiteral("Commander") : QStringLiteral("User"))
                       + QStringLiteral(": ") + entry.content);
    }
    return QStringLiteral("[Clarify Task]\n") + m_engine.buildAgentDescriptions() + QStringLiteral("\n\n[Original Task]\n")
           + m_engine.session()->taskDescription + QStringLiteral("\n\n[Conversation History]\n") + history.join(u'\n')
           + QStringLiteral("\n\n[User's Latest Reply]\n") + reply
           + QStringLiteral("\n\n\u8bf7\u5224\u65ad\u662f\u5426\u6709\u8db3\u591f\u4fe1\u606f\u6765\u62c6\u5206\u6b64"
                            "\u4efb\u52a1\u3002\u53ea\u8f93\u51fa JSON\u3002");
}

QCoro::Task<> CollabPlan::answer(QString text)
{
    if (!m_engine.session())
        co_return;
    const quint64 generation = m_engine.generation();
    m_engine.setIsRunning(true);
    // Must come before the prompt is built, because the prompt leaves out the last history entry
    // as being this reply. It also has to be counted before `handleClarifyResult` looks at the
    // number of answers.
    m_engine.appendClarifyEntry(user, text);
    const QString prompt = laterClarifyPrompt(text);
    co_await askCommanderToClarify(prompt, generation);
}

// Starts the interrupted step again from its beginning. A session in the research phase repeats
// the research; in another phase it goes directly to the split, without clarifying again.
QCoro::Task<> CollabPlan::resume()
{
    if (!m_engine.session())
        co_return;
    const quint64 generation = m_engine.generation();
    m_engine.setIsRunning(true);
    if (m_engine.phase() == CollabPhase::Researching)
        co_await runResearchThenDecompose(generation);
    else
        co_await decompose(generation);
}

QCoro::Task<> CollabPlan::askCommanderToClarify(QString prompt, quint64 generation)
{
    QPointer<CollabPlan> self(this);
    // Copied before the wait, as the engine's session may be replaced meanwhile. Callers make sure
    // that a session exists.
    const QString sessionId = m_engine.session()->id;
    startStagedMessages(clarifyStagedMessages(), false, false);
    const std::optional<QString> output = co_await m_engine.runAgentCommand(
        CollabViewModel::commanderId, QStringLiteral("quorvex-collab-") + sessionId + QStringLiteral("-commander"), prompt,
        std::nullopt, sessionId);
    // An overtaken run leaves before the cancel below, which would otherwise silence the messages
    // of the newer run; the running flag is left alone for the same reason.
    if (!self || !m_engine.isCurrent(generation))
        co_return;
    cancelStagedMessages();
    // A cancelled turn drops its output and leaves the phase as it is, so just the running flag
    // has to be cleared.
    if (m_engine.isCancelled()) {
        m_engine.setIsRunning(false);
        co_return;
    }
    co_await handleClarifyResult(output, generation);
}

QString CollabPlan::researchPrompt() const
{
    return QStringLiteral("[Your Role]\n\u4f60\u662f Commander \u7684\u8c03\u7814\u52a9\u624b\u3002\u4f60\u7684\u804c"
                          "\u8d23\u662f\u4e3a\u540e\u7eed\u7684\u4efb\u52a1\u62c6\u89e3\u63d0\u4f9b\u4ee3\u7801\u5e93"
                          "\u548c\u67b6\u6784\u4fe1\u606f\u3002\n\n[Original Task]\n")
           + m_engine.session()->taskDescription + QStringLiteral("\n\n[Task Context]\n") + m_engine.session()->taskContext
           + researchRequirements;
}

// The context is the one source for the task here: the agreed description and any research
// findings reach the commander through it. The folder path is given because sub-task prompts must
// tell agents where to read and write.
QString CollabPlan::decomposePrompt() const
{
    return decomposeRole + m_engine.buildAgentDescriptions() + QStringLiteral("\n\n[Task Context]\n") + m_engine.session()->taskContext
           + QStringLiteral("\n\n[Collab Directory]\n") + CollabViewModel::collabDirPath(m_engine.session()->id) + decomposeRules;
}

// Research is an extra: tasks that do not look like code work skip it, and a failed or empty
// research run still leads on to `decompose`.
QCoro::Task<> CollabPlan::runResearchThenDecompose(quint64 generation)
{
    if (!m_engine.session() || !m_engine.isCurrent(generation))
        co_return;
    if (!looksLikeCodeWork(*m_engine.session())) {
        co_await decompose(generation);
        co_return;
    }
    QPointer<CollabPlan> self(this);
    m_engine.setPhase(CollabPhase::Researching);
    m_engine.postCommanderMessage(I18n::t(QStringLiteral("collab.research.starting")));
    startStagedMessages(researchMessages(), false, true);
    const QString sessionId = m_engine.session()->id;
    // Uses a session key of its own, apart from the commander's, and a limit of 180 seconds, so
    // the research talk does not mix with the clarify and decompose turns.
    const std::optional<QString> output =
        co_await m_engine.runAgentCommand(CollabViewModel::commanderId, QStringLiteral("quorvex-collab-") + sessionId + QStringLiteral("-research"),
                                 researchPrompt(), std::nullopt, std::nullopt, researchTimeoutSeconds);
    if (!self || !m_engine.isCurrent(generation))
        co_return;
    cancelStagedMessages();
    completeAllStages(false);
    if (m_engine.isCancelled()) {
        m_engine.setIsRunning(false);
        co_return;
    }
    const QString findings = ChatSessionKeys::filterAgentOutput(output).value_or(QString()).trimmed();
    if (findings.isEmpty()) {
        m_engine.postCommanderMessage(I18n::t(QStringLiteral("collab.research.empty")));
    } else {
        // Limits how much the findings add to the decompose prompt. A report of 3500 characters is
        // cut to its first 3000 and marked with a line of three dots; one of 3000 or fewer is kept
        // whole.
        QString kept = leadingCharacters(findings, researchKeptCharacters);
        if (kept != findings)
            kept += QStringLiteral("\n...");
        // Added behind the existing context, not in its place, so what the user agreed to stays in
        // the decompose prompt.
        setTaskContext(m_engine.session()->taskContext + QStringLiteral("\n\n[\u8c03\u7814\u7ed3\u679c]\n") + kept);
        m_engine.postCommanderMessage(I18n::t(QStringLiteral("collab.research.done")));
    }
    co_await decompose(generation);
}

// Ends the session as completed with a failure summary. The commander's raw output is kept as the
// final result, so the user can see what could not be read; it is nullopt if the run gave none.
void CollabPlan::failDecomposition(const std::optional<QString> &output)
{
    m_engine.updateSession([&output](CollabSession &session) {
        session.summary = I18n::t(QStringLiteral("collab.summary.decomposeFailed"));
        session.finalResult = output;
    });
    m_engine.setPhase(CollabPhase::Completed);
    m_engine.setIsRunning(false);
    m_engine.postCommanderMessage(I18n::t(QStringLiteral("collab.decompose.failed"),
                                 QStringLiteral("The task could not be split into sub-tasks: the commander's reply "
                                                "held no plan that could be read. Send the request again to retry.")));
}

// Asks the commander for the plan and stores it in the session. It does not start the sub-tasks: a
// readable plan stops at the approval phase.
QCoro::Task<> CollabPlan::decompose(quint64 generation)
{
    if (!m_engine.session() || !m_engine.isCurrent(generation))
        co_return;
    QPointer<CollabPlan> self(this);
    m_engine.setPhase(CollabPhase::Decomposing);
    m_engine.setIsRunning(true);
    m_engine.updateSession([](CollabSession &session) { session.summary = I18n::t(QStringLiteral("collab.summary.decomposing")); });
    const QString prompt = decomposePrompt();
    m_engine.postCommanderMessage(I18n::t(QStringLiteral("collab.stage.decompose.start")));
    startStagedMessages(decomposeMessages(), true, false);
    const QString sessionId = m_engine.session()->id;
    // The same session key as in `askCommanderToClarify`, so clarifying and splitting run under
    // one commander session.
    const std::optional<QString> output =
        co_await m_engine.runAgentCommand(CollabViewModel::commanderId, QStringLiteral("quorvex-collab-") + sessionId + QStringLiteral("-commander"),
                                 prompt, std::nullopt, sessionId);
    if (!self || !m_engine.isCurrent(generation))
        co_return;
    cancelStagedMessages();
    completeAllStages(true);
    if (m_engine.isCancelled()) {
        m_engine.setIsRunning(false);
        co_return;
    }
    // Output that is missing, holds no JSON or holds JSON that `PlanReader` rejects all lead to
    // the same failure below.
    const std::optional<QString> json = CommanderReplies::extractJSON(CommanderReplies::cleaned(output));
    const std::optional<CommanderDecomposeResponse> plan = json ? PlanReader::read(*json) : std::nullopt;
    if (!plan) {
        failDecomposition(output);
        co_return;
    }
    const QList<CollabSubTask> subtasks = PlanReader::subtasks(plan->tasks);
    // Summary and sub-tasks go in together and before the phase changes, so the approval phase
    // begins with the plan already in the session.
    m_engine.updateSession([&](CollabSession &session) {
        session.summary = plan->summary;
        session.subtasks = subtasks;
    });
    m_engine.setPhase(CollabPhase::AwaitingApproval);
    m_engine.setIsRunning(false);
    m_engine.postCommanderMessage(PlanReader::planMessage(subtasks));
}
