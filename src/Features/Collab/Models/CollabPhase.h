#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The phase of one collaboration, from the first question to the report.
namespace CollabPhases {
Q_NAMESPACE
QML_NAMED_ELEMENT(CollabPhase)

enum class CollabPhase {
    Clarifying,
    Researching,
    Decomposing,
    AwaitingApproval,
    Executing,
    Verifying,
    Summarizing,
    Completed,
};
Q_ENUM_NS(CollabPhase)

// The case name, as "session.json" stores it ("awaitingApproval").
QString rawValue(CollabPhase phase);
// Exactly the eight case names, case-sensitive; anything else is none.
std::optional<CollabPhase> fromRawValue(const QString &text);

} // namespace CollabPhases

using CollabPhase = CollabPhases::CollabPhase;
