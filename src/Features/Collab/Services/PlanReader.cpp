/*
 * Turns the commander's JSON into sub-tasks and the text the user confirms. read tries the strict
 * decoder and falls back to normalize, where firstOf picks each field from its aliases through a
 * typed reader. subtasks then makes the ids unique, which blockedTaskIds relies on when it works
 * out what can run. planMessage lists the sub-tasks and adds the blocked ones as warnings, so such
 * a plan is still shown rather than refused.
 */
#include "Features/Collab/Services/PlanReader.h"

#include "Localization/I18n.h"
#include "Platform/JsonFieldReaders.h"
#include "Platform/PhaseLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace PlanReader {

namespace {

const PhaseLog &log()
{
    static const PhaseLog instance("Collab");
    return instance;
}

// The first alias present with a value of the type `read` accepts.
template <typename Read>
auto firstOf(const QJsonObject &object, std::initializer_list<const char *> aliases, Read read)
    -> decltype(read(QJsonValue()))
{
    for (const char *alias : aliases) {
        const QJsonValue value = object.value(QLatin1String(alias));
        if (value.isUndefined())
            continue;
        if (auto taken = read(value))
            return taken;
    }
    return std::nullopt;
}

std::optional<QString> text(const QJsonValue &value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<bool> flag(const QJsonValue &value)
{
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

// One element that is no integer rejects the whole list. tolerantTask then tries the next alias
// and ends with no dependencies if none fits.
std::optional<QList<qint64>> integers(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<qint64> list;
    for (const QJsonValue &element : value.toArray()) {
        const auto integer = JsonFieldReaders::integerValue(element);
        if (!integer)
            return std::nullopt;
        list.append(*integer);
    }
    return list;
}

std::optional<QStringList> texts(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

std::optional<QList<QJsonObject>> objects(const QJsonValue &value)
{
    return JsonFieldReaders::objectList(value);
}

// Builds a task from whatever fields are usable; position is the 1-based place in the list and
// stands in for a missing id. {"name": "Draw icons"} as the third entry gets id 3, with "Draw
// icons" as both title and prompt.
CommanderTask tolerantTask(const QJsonObject &object, qint64 position)
{
    CommanderTask task;
    task.id = firstOf(object, {"id"}, [](const QJsonValue &v) { return JsonFieldReaders::integerValue(v); })
                  .value_or(position);
    // Kept as an optional so that the prompt below can tell a given title from the localized
    // default, which must not reach the agent.
    const std::optional<QString> title = firstOf(object, {"title", "name", "task"}, text);
    task.title = title.value_or(I18n::format(QStringLiteral("collab.plan.defaultTitle"), std::nullopt, {task.id}));
    task.agent = firstOf(object, {"agent", "assignedTo", "assigned_to", "agentId", "agent_id"}, text);
    task.role = firstOf(object, {"role"}, text);
    // The agent is told its task as the design words it, whatever the app's language.
    task.prompt = firstOf(object, {"prompt", "description", "detail", "instructions"}, text)
                      .value_or(title.value_or(QStringLiteral("\u5b50\u4efb\u52a1 %1").arg(task.id)));
    task.dependsOn = firstOf(object, {"depends_on", "dependsOn", "dependencies"}, integers).value_or(QList<qint64>());
    task.needsRecruit = firstOf(object, {"needs_recruit", "needsRecruit"}, flag).value_or(false);
    task.affectedFiles = firstOf(object, {"affected_files", "affectedFiles", "target_files"}, texts).value_or(QStringList());
    return task;
}

} // namespace

// Whatever the strict decoder accepts is returned as it is; the aliases and defaults of normalize
// apply only after it fails.
std::optional<CommanderDecomposeResponse> read(const QString &jsonText)
{
    if (auto strict = CommanderDecomposeResponse::decode(jsonText))
        return *strict;
    return normalize(jsonText);
}

std::optional<CommanderDecomposeResponse> normalize(const QString &jsonText)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto list = firstOf(object, {"tasks", "subtasks", "sub_tasks", "steps"}, objects);
    if (!list || list->isEmpty())
        return std::nullopt;
    CommanderDecomposeResponse plan;
    plan.summary = firstOf(object, {"summary", "task", "plan", "overview", "description"}, text)
                       .value_or(I18n::t(QStringLiteral("collab.plan.defaultSummary")));
    // Ids filled in from the position can collide with explicit ones: an entry with id 2 followed
    // by one without an id gives 2 twice. subtasks resolves that later.
    for (qsizetype i = 0; i < list->size(); ++i)
        plan.tasks.append(tolerantTask(list->at(i), i + 1));
    return plan;
}

QList<CollabSubTask> subtasks(const QList<CommanderTask> &tasks)
{
    // All planned ids are collected first, so that a renumbered task does not take a number that a
    // later task holds. Ids 1, 1, 2 become 1, 3, 2; without this set the second task would take 2
    // and push the third one off its own id.
    QSet<qint64> planned;
    for (const CommanderTask &task : tasks)
        planned.insert(task.id);
    QSet<qint64> used;
    QList<CollabSubTask> result;
    for (const CommanderTask &task : tasks) {
        qint64 id = task.id;
        if (used.contains(id)) {
            qint64 free = id + 1;
            while (used.contains(free) || planned.contains(free))
                ++free;
            log().warning(QStringLiteral("plan_repeated_task_id"),
                          {{QStringLiteral("id"), QString::number(id)}, {QStringLiteral("renumbered"), QString::number(free)}});
            id = free;
        }
        used.insert(id);
        CollabSubTask subtask;
        subtask.id = id;
        subtask.title = task.title;
        subtask.agentId = task.agent;
        subtask.role = task.role;
        subtask.prompt = task.prompt;
        // Dependencies are copied without renumbering, so a reference to a repeated id means the
        // first task that had it.
        subtask.dependsOn = task.dependsOn;
        subtask.needsRecruit = task.needsRecruit.value_or(false);
        subtask.affectedFiles = task.affectedFiles.value_or(QStringList());
        result.append(subtask);
    }
    return result;
}

// Grows the set of startable tasks until a pass adds nothing. Tasks without dependencies enter
// first, then those whose dependencies are all in the set. If 2 waits for 1, 3 and 4 wait for each
// other, and 5 waits for an absent 9, the set ends as 1 and 2, and 3, 4, 5 are returned.
QList<qint64> blockedTaskIds(const QList<CollabSubTask> &subtasks)
{
    QSet<qint64> startable;
    // Another pass is needed after each growth because a task may be listed before the one it
    // waits for.
    for (bool grew = true; grew;) {
        grew = false;
        for (const CollabSubTask &task : subtasks) {
            if (startable.contains(task.id))
                continue;
            const bool ready = std::ranges::all_of(task.dependsOn, [&](qint64 dependency) {
                return dependency != task.id && startable.contains(dependency);
            });
            if (ready) {
                startable.insert(task.id);
                grew = true;
            }
        }
    }
    QList<qint64> blocked;
    for (const CollabSubTask &task : subtasks) {
        if (!startable.contains(task.id))
            blocked.append(task.id);
    }
    return blocked;
}

QString planMessage(const QList<CollabSubTask> &subtasks)
{
    const qsizetype recruits = std::ranges::count_if(subtasks, [](const CollabSubTask &task) { return task.needsRecruit; });
    QString message = I18n::formatCount(QStringLiteral("collab.plan.decomposed"), std::nullopt, subtasks.size());
    if (recruits > 0)
        message += I18n::formatCount(QStringLiteral("collab.plan.recruits"), std::nullopt, recruits);
    message += I18n::t(QStringLiteral("collab.plan.listStart")) + u'\n';
    QStringList lines;
    for (const CollabSubTask &task : subtasks) {
        // The recruit tag takes precedence; the generic tag marks a task that names no agent and
        // needs no recruiting. A named agent without recruiting gets no tag.
        const QString tag = task.needsRecruit ? u' ' + I18n::t(QStringLiteral("collab.plan.tag.recruit"))
                            : !task.agentId   ? u' ' + I18n::t(QStringLiteral("collab.plan.tag.generic"))
                                              : QString();
        // Title and tag go in with one arg call, so a "%3" inside a title stays as written instead
        // of being replaced by the tag.
        lines.append(QStringLiteral("#%1 %2%3").arg(task.id).arg(task.title, tag));
    }
    for (qint64 id : blockedTaskIds(subtasks)) {
        lines.append(I18n::format(QStringLiteral("collab.plan.blockedTask"),
                                  QStringLiteral("\u26a0\ufe0f #%lld can never start: a task it waits for is not in the "
                                                 "plan, is itself, or waits for it in turn."),
                                  {id}));
    }
    message += lines.join(u'\n');
    message += QStringLiteral("\n\n") + I18n::t(QStringLiteral("collab.plan.confirmPrompt"));
    return message;
}

} // namespace PlanReader
