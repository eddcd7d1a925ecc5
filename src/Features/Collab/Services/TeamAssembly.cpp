/*
 * Derives a plan's team from its sub-tasks and words the commander's messages about it. The
 * distinct runner names give the members in order of first use, and a separate set of agent ids
 * marks those to recruit; matching the two yields both the rows and the recruitment list. The
 * ready message counts the statuses of the rows it is given, while the assignment lines go by the
 * installed agents. Nothing is stored between calls.
 */
#include "Features/Collab/Services/TeamAssembly.h"

#include "Localization/I18n.h"

using namespace Qt::StringLiterals;

namespace TeamAssembly {

namespace {

// One flagged sub-task is enough to mark its agent, even if others name the same agent without the
// flag. A flagged sub-task without an agent adds nothing.
QSet<QString> recruitmentSet(const QList<CollabSubTask> &subtasks)
{
    QSet<QString> wanted;
    for (const CollabSubTask &task : subtasks) {
        if (task.needsRecruit && task.agentId)
            wanted.insert(*task.agentId);
    }
    return wanted;
}

// The search in the list keeps the plan order that a set would lose: runners a, b, a give a, b.
QStringList teamKeys(const QList<CollabSubTask> &subtasks)
{
    QStringList keys;
    for (const CollabSubTask &task : subtasks) {
        if (const QString key = task.runnerName(); !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

qsizetype countWith(const QList<RecruitEntry> &entries, RecruitEntry::Status status)
{
    return std::ranges::count_if(entries, [status](const RecruitEntry &entry) { return entry.status == status; });
}

} // namespace

QList<RecruitEntry> initialEntries(const QList<CollabSubTask> &subtasks)
{
    const QSet<QString> wanted = recruitmentSet(subtasks);
    QList<RecruitEntry> entries;
    for (const QString &key : teamKeys(subtasks))
        entries.append({key, wanted.contains(key) ? RecruitEntry::Status::pending : RecruitEntry::Status::ready});
    return entries;
}

QStringList recruitmentList(const QList<CollabSubTask> &subtasks)
{
    const QSet<QString> wanted = recruitmentSet(subtasks);
    QStringList list = teamKeys(subtasks);
    list.removeIf([&wanted](const QString &key) { return !wanted.contains(key); });
    return list;
}

QString assignmentLine(const CollabSubTask &task, const QSet<QString> &installedAgents)
{
    QString agent = u"main"_s;
    // An assigned agent that is not installed falls through to the role, and without a role to
    // plain "main".
    if (task.agentId && installedAgents.contains(*task.agentId))
        agent = *task.agentId;
    else if (task.role)
        agent = u"main ("_s + *task.role + u')';
    QString line = u"#"_s + QString::number(task.id) + u' ' + task.title + u" → "_s + agent;
    if (!task.dependsOn.isEmpty()) {
        QStringList ids;
        for (qint64 dependency : task.dependsOn)
            ids.append(QString::number(dependency));
        // The ids 1 and 2 are joined to "1, #2"; the first "#" is left to the localized text.
        line += I18n::format(u"collab.team.dependsOn"_s, std::nullopt, {ids.join(u", #"_s)});
    }
    return line;
}

QString assignmentsMessage(const QList<CollabSubTask> &subtasks, const QSet<QString> &installedAgents)
{
    QStringList lines;
    for (const CollabSubTask &task : subtasks)
        lines.append(assignmentLine(task, installedAgents));
    return I18n::t(u"collab.team.assignments"_s) + u'\n' + lines.join(u'\n') + u"\n\n"_s
           + I18n::t(u"collab.team.startingExecution"_s);
}

QString teamReadyMessage(const QList<RecruitEntry> &entries)
{
    // The ready count is written even when it is 0; the other two parts appear only above zero.
    // The parts are joined as they come, so their order here is the order in the sentence.
    QString text =
        I18n::formatCount(u"collab.team.ready"_s, std::nullopt, countWith(entries, RecruitEntry::Status::ready));
    if (const qsizetype recruited = countWith(entries, RecruitEntry::Status::recruited); recruited > 0)
        text += I18n::formatCount(u"collab.team.recruited"_s, std::nullopt, recruited);
    if (const qsizetype failed = countWith(entries, RecruitEntry::Status::failed); failed > 0)
        text += I18n::formatCount(u"collab.team.recruitFailed"_s, std::nullopt, failed);
    return text + I18n::t(u"collab.team.starting"_s);
}

} // namespace TeamAssembly
