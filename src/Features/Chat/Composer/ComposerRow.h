#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One row of a composer list: a suggestion, a model panel row or a queued message.
namespace ComposerRowKinds {
Q_NAMESPACE
QML_NAMED_ELEMENT(ComposerRowKind)

enum class ComposerRowKind { Slash, Skill, Agent, NoMatch, ModelHeader, Model, Pending };
Q_ENUM_NS(ComposerRowKind)

} // namespace ComposerRowKinds

using ComposerRowKind = ComposerRowKinds::ComposerRowKind;

struct ComposerRow
{
    ComposerRowKind kind = ComposerRowKind::Slash;
    QString key; // identity: command name, skill or agent name, model runtime id, message id
    QString title;
    QString detail;
    QString badge;
    int count = 0;
    bool isSelected = false;

    friend bool operator==(const ComposerRow &, const ComposerRow &) = default;
};
