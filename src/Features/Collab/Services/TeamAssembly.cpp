#include "Features/Collab/Services/TeamAssembly.h"

using namespace Qt::StringLiterals;

namespace TeamAssembly {

namespace {

QSet<QString> recruitmentSet(const QList<CollabSubTask> &subtasks)
{
    QSet<QString> wanted;
    for (const CollabSubTask &task : subtasks) {
        if (task.needsRecruit && task.agentId)
            wanted.insert(*task.agentId);
    }
    return wanted;
}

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
    if (task.agentId && installedAgents.contains(*task.agentId))
        agent = *task.agentId;
    else if (task.role)
        agent = u"main ("_s + *task.role + u')';
    QString line = u"#"_s + QString::number(task.id) + u' ' + task.title + u" → "_s + agent;
    if (!task.dependsOn.isEmpty()) {
        QStringList ids;
        for (qint64 dependency : task.dependsOn)
            ids.append(QString::number(dependency));
        line += u" ← depends on #"_s + ids.join(u", #"_s);
    }
    return line;
}

QString assignmentsMessage(const QList<CollabSubTask> &subtasks, const QSet<QString> &installedAgents)
{
    QStringList lines;
    for (const CollabSubTask &task : subtasks)
        lines.append(assignmentLine(task, installedAgents));
    return u"Task assignments:\n"_s + lines.join(u'\n') + u"\n\nStarting execution..."_s;
}

QString teamReadyMessage(const QList<RecruitEntry> &entries)
{
    QString text = u"Team ready: %1 existing agents"_s.arg(countWith(entries, RecruitEntry::Status::ready));
    if (const qsizetype recruited = countWith(entries, RecruitEntry::Status::recruited); recruited > 0)
        text += u", %1 newly recruited"_s.arg(recruited);
    if (const qsizetype failed = countWith(entries, RecruitEntry::Status::failed); failed > 0)
        text += u", %1 recruitment failed (using generic agent)"_s.arg(failed);
    return text + u", starting task execution..."_s;
}

} // namespace TeamAssembly
