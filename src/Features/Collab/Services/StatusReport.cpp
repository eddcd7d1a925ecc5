/*
 * Writes the run's state as plain text and wraps it into the commander's prompt. build puts out
 * the header, then the sub-tasks in session order, then the final result if there is one; without
 * a session it returns a fixed sentence. questionPrompt takes that report as finished text and
 * places it ahead of the user's question.
 */
#include "Features/Collab/Services/StatusReport.h"

#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace StatusReport {

namespace {

// A failed task leaves the switch so that its reason can be added below. Elapsed time is rounded
// to whole seconds, so 12.6 shows as "12.6" rounded to "13s"; without a time the brackets are left
// out.
QString statusText(const CollabSubTask &task)
{
    switch (task.status.kind) {
    case CollabTaskStatus::Kind::pending:
        return u"⏳ Pending"_s;
    case CollabTaskStatus::Kind::inProgress:
        return u"🔄 In Progress"_s;
    case CollabTaskStatus::Kind::completed:
        return task.elapsedTime ? u"✅ Completed (%1s)"_s.arg(QString::asprintf("%.0f", *task.elapsedTime))
                                : u"✅ Completed"_s;
    case CollabTaskStatus::Kind::skipped:
        return u"⏭️ Skipped"_s;
    case CollabTaskStatus::Kind::failed:
        break;
    }
    return u"❌ Failed ("_s + task.status.reason + u')';
}

// A named agent hides the role. Otherwise the work is shown under main, as "main/writer" for the
// role "writer".
QString agentLabel(const CollabSubTask &task)
{
    if (task.agentId)
        return *task.agentId;
    return task.role ? u"main/"_s + *task.role : u"main"_s;
}

} // namespace

QString build(const std::optional<CollabSession> &session, const ProgressOf &progressOf)
{
    if (!session)
        return u"No active collab session."_s;
    QStringList lines{u"Task: "_s + session->taskDescription, u"Summary: "_s + session->summary, QString()};
    for (const CollabSubTask &task : session->subtasks) {
        lines.append(u"#"_s + QString::number(task.id) + u' ' + task.title + u" — "_s + statusText(task) + u" ["_s
                     + agentLabel(task) + u']');
        if (task.status.kind != CollabTaskStatus::Kind::inProgress)
            continue;
        if (const std::optional<QString> progress = progressOf(task.id)) {
            const QStringList progressLinesOfTask = progress->split(u'\n');
            // With 10 lines of progress the copy starts at index 2; with 3 the difference is
            // negative and the lower bound of 0 keeps them all.
            for (const QString &line : progressLinesOfTask.mid(std::max<qsizetype>(0, progressLinesOfTask.size() - progressLines)))
                lines.append(u"   "_s + line);
        }
    }
    if (session->finalResult)
        lines << QString() << u"Final Result: "_s + *session->finalResult;
    return lines.join(u'\n');
}

// The texts are joined rather than filled in with arg, so percent signs in the report or question
// stay as they are. The prompt bars the commander from doing the work itself, prefers
// force_complete when a failed task already has output, and demands JSON only, with the keys shown
// in its example.
QString questionPrompt(const QString &report, const QString &question)
{
    return u"[Your Role]\n你是 Commander（协调者），你的职责是管理和协调 Agent 执行任务，而不是自己动手完成任务。\n"
           u"你绝不能自己编写代码、生成内容或执行任何子任务的实际工作。\n"
           u"当任务失败或遇到问题时，你应该建议\"重试（retry）\"或\"修改提示词（modify）\"让 Agent 重新执行，\n"
           u"而不是自己去完成这些任务。\n\n[Task Status]\n"_s
           + report + u"\n\n[User Question]\n"_s + question
           + u"\n\n请根据当前任务状态回答用户的问题。\n可用的操作有：\n- retry（重试某个任务）\n"
             u"- skip（跳过某个任务，下游任务继续执行）\n"
             u"- force_complete（将失败的任务标记为已完成，适用于任务实际已有产出但因超时等原因被标记为失败的情况，下游任务会继续执行）\n"
             u"- modify（修改任务提示词后重试）\n"
             u"- reassign（将任务重新分配给其他 agent 执行，需提供 newAgentId，如果是市场上的 agent 会自动招募）\n"
             u"- cancel_all（取消所有任务）\n\n当任务失败但实际已有产出时，优先使用 force_complete 让调度继续推进。\n"
             u"当用户要求更换执行 agent 时，使用 reassign 并指定 newAgentId。\n"
             u"JSON 格式示例：{\"type\":\"action\",\"action\":\"reassign\",\"taskId\":2,\"newAgentId\":\"game-designer\","
             u"\"message\":\"已将任务重新分配给 game-designer\"}\n只输出 JSON，不要有任何其他文字。"_s;
}

} // namespace StatusReport
