#pragma once

#include "Features/Skills/Models/SkillStatus.h"

#include <QString>
#include <QUuid>

// One installed skill as one listing of the core reported it. The id names a
// row of that listing only, not the skill across listings.
struct SkillInfo
{
    QUuid id;
    QString name;
    SkillStatus status = SkillStatus::Missing;
    QString description;
    // "orvane-bundled", "orvane-workspace", "orvane-extra", … as the core
    // lists it, or "quorvex-trusted" for a skill the app installed; may be empty.
    QString source;
    // The source the core reported, whatever the app shows: where removal looks.
    QString reportedSource;

    bool operator==(const SkillInfo &) const = default;
};
