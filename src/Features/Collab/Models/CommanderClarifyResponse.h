#pragma once

#include <QString>

#include <expected>
#include <optional>

// The commander's verdict on whether a request is clear enough to plan.
struct CommanderClarifyResponse
{
    bool ready = false;
    std::optional<QString> questions;
    std::optional<QString> context;

    static std::expected<CommanderClarifyResponse, QString> decode(const QString &jsonText);
};
