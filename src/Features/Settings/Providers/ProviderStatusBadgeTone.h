#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The colour of a provider card's status capsule.
namespace ProviderStatusBadgeTone {
Q_NAMESPACE
QML_ELEMENT

enum Tone { Selected, Configured, Warning, Neutral };
Q_ENUM_NS(Tone)

} // namespace ProviderStatusBadgeTone
