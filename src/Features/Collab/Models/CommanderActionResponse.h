#pragma once

#include <QString>

#include <expected>
#include <optional>

// The commander's answer to a question asked during a run, with at most one
// action on the run; its JSON keys are camel case.
struct CommanderActionResponse
{
    QString type;
    std::optional<QString> action;
    std::optional<qint64> taskId;
    std::optional<QString> newPrompt;
    std::optional<QString> newAgentId;
    QString message;

    static std::expected<CommanderActionResponse, QString> decode(const QString &jsonText);
};
