/*
 * Reads one planned sub-task from its JSON object. Unlike CollabSubTask, it keeps a missing
 * needs_recruit or affected_files as none, so a caller can tell "not stated" from false or an
 * empty list.
 */
#include "Features/Collab/Models/CommanderTask.h"

#include "Platform/JsonFieldReaders.h"

using namespace JsonFieldReaders;

std::expected<CommanderTask, QString> CommanderTask::fromJson(const QJsonObject &object)
{
    const auto id = requiredInteger(object, "id");
    const auto title = requiredString(object, "title");
    const auto agent = optionalString(object, "agent");
    const auto role = optionalString(object, "role");
    const auto prompt = requiredString(object, "prompt");
    const auto dependsOn = optionalIntegerList(object, "depends_on");
    const auto needsRecruit = optionalBool(object, "needs_recruit");
    const auto affectedFiles = optionalStringList(object, "affected_files");
    if (const auto error = firstError(id, title, agent, role, prompt, dependsOn, needsRecruit, affectedFiles))
        return std::unexpected(*error);
    // The list reader lets an absent key through, so it is refused here; an empty array is valid.
    if (!*dependsOn)
        return std::unexpected(QStringLiteral("key \"depends_on\" is missing"));
    return CommanderTask{*id, *title, *agent, *role, *prompt, **dependsOn, *needsRecruit, *affectedFiles};
}
