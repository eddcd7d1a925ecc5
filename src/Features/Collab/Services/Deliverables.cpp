/*
 * Collects the products of completed sub-tasks into one deliverables folder and describes the
 * result. gather does the copying, giving each sub-task with products its own subfolder, and
 * returns entries that record what was copied. message turns those entries into a chat text, and
 * tree into a directory drawing that readmePrompt embeds next to the sub-task summaries. Links
 * among the products are handled as links, so neither removal nor copying descends into what they
 * point to.
 */
#include "Features/Collab/Services/Deliverables.h"

#include "Features/Collab/Services/TaskFolder.h"
#include "Localization/I18n.h"
#include "Platform/TextBoundaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Deliverables {

namespace {

constexpr int shortTitleCharacters = 20;

// Removes what is at the path; a folder with its content, a link as the link.
void removeWithoutFollowing(const QString &path)
{
    struct stat info {};
    // lstat describes the link itself, so a link to a folder goes to QFile::remove, and the folder
    // it points to keeps its content.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool copyWithoutFollowing(const QString &source, const QString &destination)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(source).constData(), &info) != 0)
        return false;
    // symLinkTarget gives an absolute path, so the copy of a relative link still points to the
    // original target from its new folder.
    if (S_ISLNK(info.st_mode))
        return QFile::link(QFileInfo(source).symLinkTarget(), destination);
    // QFile::copy refuses to overwrite, so gather has to clear the destination first.
    if (S_ISREG(info.st_mode))
        return QFile::copy(source, destination);
    if (!S_ISDIR(info.st_mode) || !QDir().mkpath(destination))
        return false;
    bool copied = true;
    // The recursive call stands before && so that the remaining entries are still copied after one
    // has failed.
    for (const QString &name : TaskFolder::entryNames(source))
        copied = copyWithoutFollowing(QDir(source).filePath(name), QDir(destination).filePath(name)) && copied;
    return copied;
}

QString shortTitle(QString title)
{
    // Separators and colons would otherwise end up in a folder name; cutting comes last, after the
    // blanks at both ends are gone.
    title.replace(u'/', u'-').replace(u'\\', u'-').replace(u':', u'-').replace(u'\n', u' ');
    return leadingCharacters(title.trimmed(), shortTitleCharacters);
}

QString readmeSummary(const CollabSubTask &task, const ClosingPrompts::TaskFolderOf &taskFolder)
{
    // Preference order: the summary file, then the stored result, then a fixed placeholder.
    const std::optional<QString> folder = taskFolder(task);
    if (const std::optional<QString> summary = folder ? ClosingPrompts::readSummaryFile(*folder) : std::nullopt)
        return ClosingPrompts::cutWithEllipsis(*summary, readmeSummaryCharacters);
    if (task.result)
        return ClosingPrompts::cutWithEllipsis(*task.result, readmeResultCharacters);
    return u"(no summary)"_s;
}

} // namespace

QString subDirName(const CollabSubTask &task)
{
    // Sub-task 3 titled "API: design/notes" becomes "task-3-API- design-notes". The id keeps
    // sub-tasks with equal titles apart.
    return u"task-"_s + QString::number(task.id) + u'-' + shortTitle(task.title);
}

QList<Entry> gather(const CollabSession &session, const QString &deliverablesDir,
                    const ClosingPrompts::TaskFolderOf &taskFolder)
{
    QList<Entry> entries;
    for (const CollabSubTask &task : session.subtasks) {
        const std::optional<QString> folder = task.status.kind == CollabTaskStatus::Kind::completed ? taskFolder(task)
                                                                                                    : std::nullopt;
        const QStringList names = folder ? TaskFolder::artifactNames(*folder) : QStringList();
        // Checked before mkpath, so a sub-task without products leaves no empty folder.
        if (names.isEmpty())
            continue;
        Entry entry{task.title, subDirName(task), {}};
        const QDir destination(QDir(deliverablesDir).filePath(entry.subDir));
        QDir().mkpath(destination.path());
        const QDir artifacts(QDir(*folder).filePath(TaskFolder::artifactsName));
        for (const QString &name : names) {
            // Replaces what an earlier run left under this name; items with other names stay.
            removeWithoutFollowing(destination.filePath(name));
            // A failed copy is left out of the list, but the entry is still added, even with no
            // files.
            if (copyWithoutFollowing(artifacts.filePath(name), destination.filePath(name)))
                entry.files.append(name);
        }
        entries.append(entry);
    }
    return entries;
}

QString message(const QString &deliverablesDir, const QList<Entry> &entries)
{
    // A blank line between folders: the chat renders Markdown, where a folder
    // line right below a file item would continue that item.
    QStringList groups;
    for (const Entry &entry : entries) {
        QStringList lines{u"📁 "_s + entry.subDir + u'/'};
        for (const QString &name : entry.files)
            lines.append(u"   - "_s + name);
        groups.append(lines.join(u'\n'));
    }
    return I18n::t(u"collab.deliverables.gathered"_s) + u'\n' + deliverablesDir + u"\n\n"_s + groups.join(u"\n\n"_s);
}

QStringList tree(const QList<Entry> &entries)
{
    QStringList lines{u"deliverables/"_s};
    for (const Entry &entry : entries) {
        lines.append(u"├── "_s + entry.subDir + u'/');
        for (qsizetype i = 0; i < entry.files.size(); ++i)
            lines.append((i + 1 == entry.files.size() ? u"│   └── "_s : u"│   ├── "_s) + entry.files.at(i));
    }
    // README.md is the root's last item, so each subfolder above uses "├──".
    lines.append(u"└── README.md"_s);
    return lines;
}

QString readmePrompt(const CollabSession &session, const QList<Entry> &entries,
                     const ClosingPrompts::TaskFolderOf &taskFolder)
{
    QStringList summaries;
    // Takes in completed sub-tasks that have no products too, so summaries can outnumber the
    // folders in the tree.
    for (const CollabSubTask &task : session.subtasks) {
        if (task.status.kind == CollabTaskStatus::Kind::completed)
            summaries.append(u"### #"_s + QString::number(task.id) + u' ' + task.title + u'\n'
                             + readmeSummary(task, taskFolder));
    }
    return u"[Your Role]\n你是 Commander（协调者），请根据以下信息为交付目录生成一份 README.md 文档。\n\n[Original Task]\n"_s
           + session.taskDescription + u"\n\n[Task Context]\n"_s
           + leadingCharacters(session.taskContext, readmeContextCharacters) + u"\n\n[Directory Structure]\n"_s
           + tree(entries).join(u'\n') + u"\n\n[Subtask Summaries]\n"_s + summaries.join(u"\n\n"_s)
           + u"\n\n请生成 README.md，包含：\n1. 项目简介（一句话描述）\n2. 目录结构说明（每个子目录包含什么）\n"
             u"3. 快速开始（如果是代码项目，给出安装依赖和启动命令；如果是文档项目，说明阅读顺序）\n"
             u"4. 启动和关停脚本示例（如果适用）\n\n只输出 Markdown 内容，不要有任何额外说明。"_s;
}

} // namespace Deliverables
