#pragma once

#include <QString>

// Whether the core reports an installed skill usable.
enum class SkillStatus {
    Ready,
    // Requirements missing, or no recognizable status.
    Missing,
};

inline QString skillStatusRawValue(SkillStatus status)
{
    return status == SkillStatus::Ready ? QStringLiteral("ready") : QStringLiteral("missing");
}
