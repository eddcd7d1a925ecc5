#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a timeline row draws, for the view to choose its delegate by.
namespace ChatTimelineRowKind {
Q_NAMESPACE
QML_ELEMENT

enum Kind {
    UserMessage,
    AssistantMessage,
    BackgroundNotice, // points at the reply a background task finished
    Loading,          // a reply that has produced nothing yet
};
Q_ENUM_NS(Kind)

} // namespace ChatTimelineRowKind
