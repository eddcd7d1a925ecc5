/*
 * Converts plan levels to their wire text and back; the two functions must list the same words, or
 * a level would not survive a round trip.
 */
#include "Core/Auth/MembershipLevel.h"

std::optional<MembershipLevel> membershipLevelFromRawValue(const QString &rawValue)
{
    if (rawValue == QLatin1String("free"))
        return MembershipLevel::Free;
    if (rawValue == QLatin1String("pro"))
        return MembershipLevel::Pro;
    if (rawValue == QLatin1String("max"))
        return MembershipLevel::Max;
    return std::nullopt;
}

QString membershipLevelRawValue(MembershipLevel level)
{
    switch (level) {
    case MembershipLevel::Free:
        return QStringLiteral("free");
    case MembershipLevel::Pro:
        return QStringLiteral("pro");
    case MembershipLevel::Max:
        return QStringLiteral("max");
    }
    // Reached only by a value outside the enumerators, which is written as "free".
    return QStringLiteral("free");
}
