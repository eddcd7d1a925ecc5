#pragma once

#include "Features/Plugins/State/PluginContentRow.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace PluginPageContentType {
Q_NAMESPACE
QML_NAMED_ELEMENT(PluginContentState)

// What the content area of the current mode shows.
enum class State { Loading, Empty, List };
Q_ENUM_NS(State)
} // namespace PluginPageContentType

// The content area of one mode: a loading or empty state with its texts, or the rows.
struct PluginPageContent
{
    using State = PluginPageContentType::State;

    State state = State::List;
    // The loading text, or the empty state's title.
    QString text;
    QString symbol;
    // The empty state's detail line; empty for none.
    QString detail;
    QList<PluginContentRow> rows;
};
