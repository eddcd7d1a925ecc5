/*
 * Decodes the commander's answer in two steps: the text is parsed into an object, then the keys
 * are read and checked together. Only presence and JSON type are tested; an unknown action, or an
 * action without a taskId, still decodes.
 */
#include "Features/Collab/Models/CommanderActionResponse.h"

#include "Features/Collab/Models/CommanderReplyJson.h"
#include "Platform/JsonFieldReaders.h"

using namespace JsonFieldReaders;

std::expected<CommanderActionResponse, QString> CommanderActionResponse::decode(const QString &jsonText)
{
    const auto object = CommanderReplyJson::object(jsonText);
    if (!object)
        return std::unexpected(object.error());
    const auto type = requiredString(*object, "type");
    const auto action = optionalString(*object, "action");
    const auto taskId = optionalInteger(*object, "taskId");
    const auto newPrompt = optionalString(*object, "newPrompt");
    const auto newAgentId = optionalString(*object, "newAgentId");
    const auto message = requiredString(*object, "message");
    // Has to come before the results are dereferenced. Past it, the optional fields may still hold
    // none.
    if (const auto error = firstError(type, action, taskId, newPrompt, newAgentId, message))
        return std::unexpected(*error);
    return CommanderActionResponse{*type, *action, *taskId, *newPrompt, *newAgentId, *message};
}
