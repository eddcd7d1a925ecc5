#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The three lists of the skills page, in the order of its mode picker.
namespace SkillDisplayModeType {
Q_NAMESPACE
QML_NAMED_ELEMENT(SkillDisplayMode)

enum class Value { Recommend, All, Installed };
Q_ENUM_NS(Value)
} // namespace SkillDisplayModeType

using SkillDisplayMode = SkillDisplayModeType::Value;

// "catalog.section.recommend", "catalog.section.all", "catalog.section.installed".
QString skillDisplayModeTitleKey(SkillDisplayMode mode);
