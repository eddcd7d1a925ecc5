/*
 * Builds the two prompts that close a collaboration. For verification, verificationBlocks gathers
 * the files and summary of each completed sub-task from its folder, and verificationPrompt wraps
 * the resulting blocks in instructions. For the report, summaryPrompt needs only the session and
 * covers sub-tasks in each status, not just completed ones. Summaries and results pass through
 * cutWithEllipsis, so a long one adds a limited number of characters.
 */
#include "Features/Collab/Services/ClosingPrompts.h"

#include "Features/Collab/Services/TaskFolder.h"
#include "Platform/TextBoundaries.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace ClosingPrompts {

QString cutWithEllipsis(const QString &text, int count)
{
    // The size comparison shows whether anything was dropped, so a text of exactly count
    // characters comes back without dots.
    const QString kept = leadingCharacters(text, count);
    return kept.size() < text.size() ? kept + u"..."_s : text;
}

std::optional<QString> readSummaryFile(const QString &taskFolder)
{
    QFile file(QDir(taskFolder).filePath(TaskFolder::outputName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    // Trimming only serves the blank test; the text is returned with its original spacing.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

VerificationBlocks verificationBlocks(const CollabSession &session, const TaskFolderOf &taskFolder)
{
    VerificationBlocks result;
    for (const CollabSubTask &task : session.subtasks) {
        if (task.status.kind != CollabTaskStatus::Kind::completed)
            continue;
        // A sub-task without a folder still gets a block: the empty name leads to no files, an
        // empty folder line and the fallback summary.
        const QString folder = taskFolder(task).value_or(QString());
        const QString artifacts = folder.isEmpty() ? QString() : QDir(folder).filePath(TaskFolder::artifactsName);
        const QStringList files = folder.isEmpty() ? QStringList() : TaskFolder::artifactNames(folder);
        const std::optional<QString> summary = folder.isEmpty() ? std::nullopt : readSummaryFile(folder);
        // Stays true once a completed sub-task has files, whatever later ones have.
        result.hasProducts = result.hasProducts || !files.isEmpty();
        result.blocks.append(u"#"_s + QString::number(task.id) + u' ' + task.title + u"\n产出文件："_s
                             + (files.isEmpty() ? u"无"_s : files.join(u", "_s)) + u"\n产出目录："_s + artifacts
                             + u"\n完成摘要："_s
                             + (summary ? cutWithEllipsis(*summary, verifySummaryCharacters) : u"（无 output.md）"_s));
    }
    return result;
}

QString verificationPrompt(const QStringList &blocks, const QString &taskDescription)
{
    return u"[Your Role]\n你是 Commander 的验证员。你的职责是检查以下已完成任务的产出质量。\n\n[Completed Tasks]\n"_s
           + blocks.join(u"\n\n---\n\n"_s) + u"\n\n[Original Task]\n"_s + taskDescription
           + u"\n\n[验证要求]\n1. 检查每个任务的产出文件是否存在且内容不为空\n2. 检查产出内容是否与任务要求一致\n"
             u"3. 如果产出包含代码文件，检查基本的语法完整性（文件是否截断、括号是否匹配等）\n"
             u"4. 不要自己修改或补充任何文件内容\n\n[输出格式]\n对每个任务给出验证结果：\n- ✅ 通过：产出符合要求\n"
             u"- ⚠️ 有问题：说明具体问题（如文件为空、内容与任务不符等）\n- ❌ 不合格：说明严重问题\n\n最后给出整体验证结论。"_s;
}

QString statusMark(const CollabTaskStatus &status)
{
    switch (status.kind) {
    case CollabTaskStatus::Kind::completed:
        return u"✅"_s;
    case CollabTaskStatus::Kind::skipped:
        return u"⏭️"_s;
    case CollabTaskStatus::Kind::failed:
        return u"❌"_s;
    case CollabTaskStatus::Kind::pending:
    case CollabTaskStatus::Kind::inProgress:
        break;
    }
    // Pending and in-progress sub-tasks share this mark.
    return u"⏳"_s;
}

QString summaryPrompt(const CollabSession &session)
{
    QStringList blocks;
    for (const CollabSubTask &task : session.subtasks) {
        QString block = statusMark(task.status) + u" #"_s + QString::number(task.id) + u' ' + task.title;
        // Independent of the status, so a failed sub-task can show both a result and its error.
        if (task.result)
            block += u"\n结果："_s + cutWithEllipsis(*task.result, reportResultCharacters);
        if (task.status.kind == CollabTaskStatus::Kind::failed)
            block += u"\n错误："_s + task.status.reason;
        blocks.append(block);
    }
    // The pieces are joined with a double quote, so the second, fourth and sixth end up quoted, as
    // in 点击"重试"让. A piece added or removed must keep this alternation.
    const QStringList closing{
        u"\n\n请根据以上所有子任务的执行结果，给出最终汇总报告。\n汇总报告只需要：\n1. 总结每个子任务的完成状态和产出\n"
        u"2. 对失败的任务说明失败原因，并建议用户可以点击"_s,
        u"重试"_s,
        u"让 Agent 重新执行\n3. 整体完成度评估\n\n禁止事项：\n- 不要自己补写任何代码或内容来"_s,
        u"补全"_s,
        u"失败的任务\n- 不要在汇总中包含代码实现\n- 不要说"_s,
        u"我来完成剩余部分"_s,
        u"之类的话"_s,
    };
    return u"[Your Role]\n你是 Commander（协调者），你的职责是管理和协调 Agent 执行任务，而不是自己动手完成任务。\n"
           u"你绝不能自己编写代码、生成内容或执行任何子任务的实际工作。\n\n[Task Results]\n"_s
           + blocks.join(u"\n\n"_s) + u"\n\n[Original Task]\n"_s + session.taskDescription + closing.join(u'"');
}

} // namespace ClosingPrompts
