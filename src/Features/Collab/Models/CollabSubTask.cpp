/*
 * Converts one sub-task to and from its JSON object. Reading checks the flat fields together, then
 * parses the nested status on its own, and assembles the record last. The round trip keeps missing
 * agentId, role, result and elapsedTime as none, but a missing needsRecruit or affectedFiles
 * becomes false or an empty list, which toJson then writes out.
 */
#include "Features/Collab/Models/CollabSubTask.h"

#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>

using namespace JsonFieldReaders;

QString CollabSubTask::runnerName() const
{
    // Presence decides, not content: agent "a1" with role "tester" gives "a1", the role alone
    // gives "tester", and an agent that is set to an empty string still wins over the role.
    return agentId.value_or(role.value_or(QStringLiteral("main")));
}

QJsonObject CollabSubTask::toJson() const
{
    // Written even when empty, because fromJson refuses a record that lacks this key.
    QJsonArray dependencies;
    for (qint64 dependency : dependsOn)
        dependencies.append(dependency);
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("dependsOn"), dependencies},
        {QStringLiteral("needsRecruit"), needsRecruit},
        {QStringLiteral("affectedFiles"), QJsonArray::fromStringList(affectedFiles)},
        {QStringLiteral("status"), status.toJson()},
    };
    if (agentId)
        object.insert(QStringLiteral("agentId"), *agentId);
    if (role)
        object.insert(QStringLiteral("role"), *role);
    if (result)
        object.insert(QStringLiteral("result"), *result);
    if (elapsedTime)
        object.insert(QStringLiteral("elapsedTime"), *elapsedTime);
    return object;
}

std::expected<CollabSubTask, QString> CollabSubTask::fromJson(const QJsonObject &object)
{
    const auto id = requiredInteger(object, "id");
    const auto title = requiredString(object, "title");
    const auto agentId = optionalString(object, "agentId");
    const auto role = optionalString(object, "role");
    const auto prompt = requiredString(object, "prompt");
    const auto dependsOn = optionalIntegerList(object, "dependsOn");
    const auto needsRecruit = optionalBool(object, "needsRecruit");
    const auto affectedFiles = optionalStringList(object, "affectedFiles");
    const auto result = optionalString(object, "result");
    const auto elapsedTime = optionalNumber(object, "elapsedTime");
    if (const auto error = firstError(id, title, agentId, role, prompt, dependsOn, needsRecruit, affectedFiles, result,
                                      elapsedTime))
        return std::unexpected(*error);
    // The list reader accepts an absent key, so the requirement is enforced here. An empty array
    // passes and means that the sub-task depends on nothing.
    if (!*dependsOn)
        return std::unexpected(QStringLiteral("key \"dependsOn\" is missing"));

    CollabTaskStatus status;
    const QJsonValue statusValue = object.value(QLatin1String("status"));
    // A record with no status, or a null one, keeps the default and reads as pending. Anything
    // else has to be an object, since toObject would turn another type into an empty object and
    // hide the real cause.
    if (!isAbsent(statusValue)) {
        if (!statusValue.isObject())
            return std::unexpected(QStringLiteral("key \"status\" is not an object"));
        const auto read = CollabTaskStatus::fromJson(statusValue.toObject());
        if (!read)
            return std::unexpected(read.error());
        status = *read;
    }
    // Filled by position in the order of the struct's members. One star opens the read result and
    // leaves an optional as it is; the second star on dependsOn opens the optional too, which the
    // check above has made valid.
    return CollabSubTask{*id,
                         *title,
                         *agentId,
                         *role,
                         *prompt,
                         **dependsOn,
                         needsRecruit->value_or(false),
                         affectedFiles->value_or(QStringList()),
                         status,
                         *result,
                         *elapsedTime};
}
