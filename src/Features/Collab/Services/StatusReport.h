#pragma once

#include "Features/Collab/Models/CollabSession.h"

#include <QString>

#include <functional>
#include <optional>

// The state of a collaboration as the commander reads it when the user asks
// about the run.
namespace StatusReport {

inline constexpr int progressLines = 8;

// The progress text of a running sub-task, if any.
using ProgressOf = std::function<std::optional<QString>(qint64 taskId)>;

// "Task: …", "Summary: …", one line per sub-task with its status and agent,
// the last progress lines of running ones, and the final result.
QString build(const std::optional<CollabSession> &session, const ProgressOf &progressOf);
// The commander's prompt: its role, the report, the question and the actions it may take.
QString questionPrompt(const QString &report, const QString &question);

} // namespace StatusReport
