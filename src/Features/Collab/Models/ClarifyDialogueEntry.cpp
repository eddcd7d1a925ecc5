/*
 * Converts one dialogue line to JSON and back, where reading needs all three fields and otherwise
 * returns an error text.
 */
#include "Features/Collab/Models/ClarifyDialogueEntry.h"

#include "Platform/JsonFieldReaders.h"

using namespace JsonFieldReaders;

QJsonObject ClarifyDialogueEntry::toJson() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

std::expected<ClarifyDialogueEntry, QString> ClarifyDialogueEntry::fromJson(const QJsonObject &object)
{
    const auto id = requiredInteger(object, "id");
    const auto role = requiredString(object, "role");
    const auto content = requiredString(object, "content");
    // Must come before the dereferences below, which need all three reads to have succeeded.
    if (const auto error = firstError(id, role, content))
        return std::unexpected(*error);
    return ClarifyDialogueEntry{*id, *role, *content};
}
