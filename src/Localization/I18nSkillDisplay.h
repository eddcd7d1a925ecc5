#pragma once

#include <QString>

// A skill's texts in the current language.
struct I18nSkillDisplay
{
    QString displayName;
    QString description;
    QString content;

    bool operator==(const I18nSkillDisplay &) const = default;
};
