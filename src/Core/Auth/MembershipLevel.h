#pragma once

#include <QString>
#include <optional>

// The plan level of the hosted account, written as "free", "pro" or "max".
enum class MembershipLevel { Free, Pro, Max };

// Exact match, case included; any other text is no level.
std::optional<MembershipLevel> membershipLevelFromRawValue(const QString &rawValue);
QString membershipLevelRawValue(MembershipLevel level);
