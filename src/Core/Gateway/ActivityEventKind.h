#pragma once

#include <QString>

#include <optional>

// What one step of an agent's work was. The gateway reports every kind but
// progressUpdate, which only the chat's work summary produces.
enum class ActivityEventKind {
    loadedTools,
    searchedCode,
    readFiles,
    ranCommands,
    editedFiles,
    createdFiles,
    selectedModel,
    agentUsed,
    agentRecruited,
    toolFailed,
    progressUpdate,
};

namespace ActivityEventKinds {

// The camel-case name the kind has in JSON ("readFiles").
QString rawValue(ActivityEventKind kind);
std::optional<ActivityEventKind> fromRawValue(const QString &raw);

} // namespace ActivityEventKinds
