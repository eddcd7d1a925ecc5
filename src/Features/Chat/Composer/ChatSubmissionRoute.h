/*
 * Makes the routing result an enum known to Qt's meta-object system and to QML. The alias at the
 * end spares C++ callers the namespace.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where one composer submission goes.
namespace ChatSubmissionRoutes {
Q_NAMESPACE
QML_NAMED_ELEMENT(ChatSubmissionRoute)

enum class ChatSubmissionRoute {
    Quit,
    CollabStart,
    CommanderClarify,
    CommanderApproval,
    CommanderFollowUp,
    CommanderIntentCheck,
    OrdinaryTurn,
};
Q_ENUM_NS(ChatSubmissionRoute)

} // namespace ChatSubmissionRoutes

using ChatSubmissionRoute = ChatSubmissionRoutes::ChatSubmissionRoute;
