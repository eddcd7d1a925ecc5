#pragma once

#include <QString>

// An installed skill as the composer's skills panel lists it. Only ready
// skills are offered.
struct ComposerSkill
{
    QString name;
    bool ready = false;
    QString description;
    QString source;

    friend bool operator==(const ComposerSkill &, const ComposerSkill &) = default;
};
