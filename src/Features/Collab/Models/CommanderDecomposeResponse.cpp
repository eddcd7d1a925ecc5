/*
 * Decodes a plan on two levels: the summary and the task array are read here, and each element is
 * read by CommanderTask in array order. Nothing is compared across tasks, so duplicate ids or
 * dependencies on an unknown id pass through.
 */
#include "Features/Collab/Models/CommanderDecomposeResponse.h"

#include "Features/Collab/Models/CommanderReplyJson.h"
#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>

using namespace JsonFieldReaders;

std::expected<CommanderDecomposeResponse, QString> CommanderDecomposeResponse::decode(const QString &jsonText)
{
    const auto object = CommanderReplyJson::object(jsonText);
    if (!object)
        return std::unexpected(object.error());
    const auto summary = requiredString(*object, "summary");
    if (!summary)
        return std::unexpected(summary.error());
    const QJsonValue tasksValue = object->value(QLatin1String("tasks"));
    // A missing key gives an undefined value, so this one test covers missing, null and wrongly
    // typed alike. An empty array passes and gives a plan without tasks.
    if (!tasksValue.isArray())
        return std::unexpected(QStringLiteral("key \"tasks\" is missing or not an array"));
    const auto objects = objectList(tasksValue);
    if (!objects)
        return std::unexpected(QStringLiteral("key \"tasks\" holds a value that is not an object"));
    QList<CommanderTask> tasks;
    for (const QJsonObject &taskObject : *objects) {
        auto task = CommanderTask::fromJson(taskObject);
        if (!task)
            return std::unexpected(task.error());
        tasks.append(std::move(*task));
    }
    return CommanderDecomposeResponse{*summary, tasks};
}
