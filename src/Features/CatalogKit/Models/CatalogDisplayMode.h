#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The three lists of a catalog page, in the order of its mode picker.
namespace CatalogDisplayModeType {
Q_NAMESPACE
QML_NAMED_ELEMENT(CatalogDisplayMode)

enum class Value { Recommend, All, Installed };
Q_ENUM_NS(Value)
} // namespace CatalogDisplayModeType

using CatalogDisplayMode = CatalogDisplayModeType::Value;
