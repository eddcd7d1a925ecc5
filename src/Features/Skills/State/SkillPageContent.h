#pragma once

#include "Features/Skills/State/SkillContentRow.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace SkillPageContentType {
Q_NAMESPACE
QML_NAMED_ELEMENT(SkillContentState)

// What the content area of the current mode shows.
enum class State { Loading, Empty, List };
Q_ENUM_NS(State)
} // namespace SkillPageContentType

// The content area of one mode: a loading or empty state with its texts, or the rows.
struct SkillPageContent
{
    using State = SkillPageContentType::State;

    State state = State::List;
    // The loading text, or the empty state's title.
    QString text;
    QString symbol;
    // The empty state's detail; empty for none.
    QString detail;
    QList<SkillContentRow> rows;
};
