#pragma once

#include "Features/Sessions/Models/ProjectRecord.h"

#include <QString>

#include <optional>

// The stored texts of a project's index state.
namespace ProjectIndexStatusText {

QString rawValue(ProjectIndexStatus status);
std::optional<ProjectIndexStatus> fromRawValue(const QString &text);

} // namespace ProjectIndexStatusText
