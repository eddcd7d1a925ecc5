#pragma once

#include <QString>

#include <optional>

// The part of a gateway history entry that ties it to a local message.
struct ChatGatewayMessageIdentity
{
    QString role;
    std::optional<QString> entryId;
    std::optional<QString> idempotencyKey; // user entries may end in ":user"

    friend bool operator==(const ChatGatewayMessageIdentity &, const ChatGatewayMessageIdentity &) = default;
};
