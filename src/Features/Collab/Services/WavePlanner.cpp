/*
 * Picks the sub-tasks that may run at once and words the line for a finished one. Sub-tasks are
 * handled as positions in the plan's list: one step finds those whose dependencies are met, the
 * next takes a limited batch and drops those whose files overlap files already claimed. Nothing is
 * remembered between calls, so both steps must be given the same list, and the ready positions are
 * only as fresh as its statuses.
 */
#include "Features/Collab/Services/WavePlanner.h"

#include "Localization/I18n.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace WavePlanner {

QList<qsizetype> readyPositions(const QList<CollabSubTask> &subtasks)
{
    // Dependencies name ids while the result holds positions. Indexing first also lets a
    // dependency stand later in the list than the sub-task that needs it.
    QHash<qint64, CollabTaskStatus::Kind> statusById;
    for (const CollabSubTask &task : subtasks)
        statusById.insert(task.id, task.status.kind);
    const auto isMet = [&statusById](qint64 dependency) {
        const auto found = statusById.constFind(dependency);
        return found != statusById.cend()
               && (*found == CollabTaskStatus::Kind::completed || *found == CollabTaskStatus::Kind::skipped);
    };
    QList<qsizetype> ready;
    for (qsizetype i = 0; i < subtasks.size(); ++i) {
        const CollabSubTask &task = subtasks.at(i);
        // With no dependencies the test is true, so such a sub-task is ready at once. A failed
        // dependency holds its dependents back.
        if (task.status.kind == CollabTaskStatus::Kind::pending && std::ranges::all_of(task.dependsOn, isMet))
            ready.append(i);
    }
    return ready;
}

bool filesConflict(const QString &file, const QString &claimed)
{
    // The added "/" keeps mere name prefixes apart: "src/app" conflicts with "src/app/main.cpp"
    // but not with "src/app2".
    return file == claimed || file.startsWith(claimed + u'/') || claimed.startsWith(file + u'/');
}

QList<qsizetype> nextWave(const QList<CollabSubTask> &subtasks, const QList<qsizetype> &ready, int maxConcurrency)
{
    // The limit cuts before conflicts are looked at, so a dropped sub-task is not replaced: with
    // limit 2 and A, B, C ready, B conflicting with A, the wave is A alone.
    const QList<qsizetype> batch = maxConcurrency > 0 ? ready.first(std::min<qsizetype>(maxConcurrency, ready.size())) : ready;
    QList<qsizetype> wave;
    QStringList claimed;
    for (qsizetype position : batch) {
        const QStringList &files = subtasks.at(position).affectedFiles;
        const bool inConflict = std::ranges::any_of(files, [&claimed](const QString &file) {
            return std::ranges::any_of(claimed, [&file](const QString &taken) { return filesConflict(file, taken); });
        });
        // The first position meets an empty claim list and is therefore taken. A sub-task without
        // listed files conflicts with none.
        if (inConflict)
            continue;
        wave.append(position);
        claimed.append(files);
    }
    return wave;
}

namespace {

// The products a sub-task left outside "artifacts", as a line of its own.
QString strayFilesNote(const SubtaskResult &result)
{
    if (result.strayFilesLeft.isEmpty())
        return {};
    return u'\n' + I18n::format(u"collab.result.strayFilesLeft"_s, std::nullopt, {result.strayFilesLeft.join(u", "_s)});
}

QString resultHeadline(const CollabSubTask &task, const SubtaskResult &result)
{
    const QString head = u"#"_s + QString::number(task.id) + u' ' + task.title + u" ("_s + task.runnerName() + u")"_s;
    const QString seconds = QString::number(qint64(result.elapsed)) + u's';
    switch (result.status) {
    case SubtaskResult::Status::completed:
        return u"✅ "_s + head + u' ' + result.statusMessage() + u", "_s + seconds;
    case SubtaskResult::Status::incomplete:
        return u"⚠️ "_s + head + u' ' + result.statusMessage() + u", "_s + seconds
               + I18n::t(u"collab.result.clickToComplete"_s);
    case SubtaskResult::Status::failed:
        break;
    }
    return I18n::format(u"collab.result.failedLine"_s, std::nullopt, {head, result.statusMessage()});
}

} // namespace

QString resultMessage(const CollabSubTask &task, const SubtaskResult &result)
{
    return resultHeadline(task, result) + strayFilesNote(result);
}

} // namespace WavePlanner
