/*
 * Defines how a sub-task's turn is addressed, instructed and judged. turnTarget picks the agent
 * and session, completionPrompt and resumeBlock supply the text the agent works from, and evaluate
 * later reads the same folder to decide the outcome. The task folder is the link between them: the
 * prompt says where to put files, and the verdict depends on what is found there.
 */
#include "Features/Collab/Services/SubtaskProtocol.h"

#include "Features/Collab/Services/TaskFolder.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/TextBoundaries.h"
#include "Platform/TextFile.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SubtaskProtocol {

namespace {

const QString mainAgent = u"main"_s;

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// An agent that is named but not installed falls back to main, so a task still has someone to run
// it.
QString effectiveAgent(const CollabSubTask &task, const QSet<QString> &installedAgents)
{
    if (task.agentId && installedAgents.contains(*task.agentId))
        return *task.agentId;
    return mainAgent;
}

QString sessionIdFor(const QString &collabId, const QString &agent, qint64 taskId)
{
    return u"quorvex-collab-"_s + collabId + u'-' + agent + u'-' + QString::number(taskId);
}

} // namespace

// The file names are spelled out in this text while evaluate takes them from TaskFolder, so both
// must change together. The agent is told that output.md alone decides completion, although
// evaluate also accepts changed artifacts.
QString completionPrompt(const QString &taskPrompt, const QString &taskFolder)
{
    return taskPrompt + u"\n\n[完成协议 - 必须严格遵守]\n你的工作目录是："_s + taskFolder
           + u"\n\n⚠️ 重要：所有产出文件必须放在 "_s + taskFolder
           + u"/artifacts/ 目录下！\n不要在工作目录下创建新的子文件夹来放代码（如 my-project/），直接放到 artifacts/ 即可。\n"
             u"如果是项目类任务，在 artifacts/ 下组织目录结构（如 artifacts/src/, artifacts/public/ 等）。\n\n"
             u"执行顺序（严格按此顺序，不可跳过）：\n\n第一步（开始前）：将你的执行计划写入 "_s
           + taskFolder
           + u"/progress.md\n- 必须在开始编码或任何实际工作之前完成\n- 列出你计划的步骤和预期产出\n\n"
             u"第二步（执行中）：每完成一个阶段，更新 "_s
           + taskFolder
           + u"/progress.md\n- 记录当前完成了什么、下一步做什么\n\n第三步（执行中）：将产出文件（代码、文档等）保存到 "_s
           + taskFolder
           + u"/artifacts/\n- 再次强调：必须是 artifacts/ 目录，不要创建其他目录\n\n第四步（全部完成后）：将完成摘要写入 "_s
           + taskFolder
           + u"/output.md\n- 内容包括：完成了什么、产出了哪些文件、关键实现说明\n"
             u"- output.md 是系统判定任务完成的唯一依据，不写则任务视为未完成！"_s;
}

// Blank history gives an empty string, so a first attempt carries no resume text. Otherwise the
// end of the history is kept, where the latest attempts stand, and a negative limit counts as 0.
QString resumeBlock(const QString &history, int limit, const QString &taskFolder)
{
    if (history.trimmed().isEmpty())
        return QString();
    const QString kept = trailingCharacters(history, std::max(limit, 0));
    return u"\n[断点续跑 - 重要]\n你之前已经执行过此任务但未完成。以下是历次尝试的进度记录：\n---\n"_s + kept
           + u"\n---\n工作目录 "_s + taskFolder
           + u"/artifacts/ 中可能已有部分产出文件。\n请基于已有进度继续完成，不要重复已完成的工作。\n"
             u"重点关注之前失败的原因，避免重蹈覆辙。"_s;
}

TurnTarget turnTarget(const CollabSession &session, const CollabSubTask &task, const QSet<QString> &installedAgents)
{
    TurnTarget target;
    target.agentId = effectiveAgent(task, installedAgents);
    // The role also applies when main stands in for an agent that is not installed.
    target.playsRole = target.agentId == mainAgent && task.role.has_value();
    target.sessionId = sessionIdFor(session.id, target.agentId, task.id);
    // With a single dependency on the same agent, the session id is built from the dependency's
    // task id: task 2 on "coder" waiting for task 1 gets an id ending in "coder-1". Effective
    // agents are compared because the id contains the agent actually used. With several
    // dependencies the task's own id is used.
    if (task.dependsOn.size() == 1) {
        const CollabSubTask *dependency = session.subtask(task.dependsOn.first());
        if (dependency && effectiveAgent(*dependency, installedAgents) == target.agentId)
            target.sessionId = sessionIdFor(session.id, target.agentId, dependency->id);
    }
    return target;
}

QString automaticSummary(const QStringList &artifactFiles, const std::optional<QString> &filteredOutput)
{
    QStringList lines;
    for (const QString &name : artifactFiles)
        lines.append(u"- "_s + name);
    const QString excerpt = filteredOutput ? leadingCharacters(*filteredOutput, summaryOutputCharacters) : u"(no output)"_s;
    return u"# 任务完成（系统自动生成）\n\n## 产出文件\n"_s + lines.join(u'\n') + u"\n\n## Agent 输出摘要\n"_s + excerpt;
}

// Checks the strongest evidence first: a written summary, then changed products, then the agent's
// text. Text alone gives incomplete, and no text gives failed. The artifact names are filled in
// before any branch, so each verdict carries them.
Verdict evaluate(const QString &taskFolder, const std::optional<QString> &filteredOutput, bool productsChanged)
{
    Verdict verdict;
    verdict.artifactFiles = TaskFolder::artifactNames(taskFolder);
    const QString outputPath = QDir(taskFolder).filePath(TaskFolder::outputName);
    // A blank output.md is treated like a missing one.
    if (const std::optional<QString> summary = TextFile::read(outputPath); !isBlank(summary)) {
        verdict.status = SubtaskResult::Status::completed;
        verdict.output = summary;
        verdict.hasOutputMd = true;
        return verdict;
    }
    // Files left from an earlier attempt are not enough; productsChanged must say that something
    // is new.
    if (productsChanged && !verdict.artifactFiles.isEmpty()) {
        verdict.status = SubtaskResult::Status::completed;
        verdict.output = automaticSummary(verdict.artifactFiles, filteredOutput);
        (void)AtomicJsonFile::writeBytes(outputPath, verdict.output->toUtf8());
        return verdict;
    }
    verdict.status = isBlank(filteredOutput) ? SubtaskResult::Status::failed : SubtaskResult::Status::incomplete;
    verdict.output = filteredOutput;
    return verdict;
}

} // namespace SubtaskProtocol
