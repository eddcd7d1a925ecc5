/*
 * Decodes the commander's verdict by parsing the text into an object and then checking its keys
 * together. The fields are not compared with each other, so a reply that is not ready and brings
 * no questions is still accepted.
 */
#include "Features/Collab/Models/CommanderClarifyResponse.h"

#include "Features/Collab/Models/CommanderReplyJson.h"
#include "Platform/JsonFieldReaders.h"

using namespace JsonFieldReaders;

std::expected<CommanderClarifyResponse, QString> CommanderClarifyResponse::decode(const QString &jsonText)
{
    const auto object = CommanderReplyJson::object(jsonText);
    if (!object)
        return std::unexpected(object.error());
    const auto ready = requiredBool(*object, "ready");
    const auto questions = optionalString(*object, "questions");
    const auto context = optionalString(*object, "context");
    if (const auto error = firstError(ready, questions, context))
        return std::unexpected(*error);
    return CommanderClarifyResponse{*ready, *questions, *context};
}
