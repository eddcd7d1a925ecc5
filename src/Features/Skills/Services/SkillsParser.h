#pragma once

#include "Features/Skills/Models/SkillInfo.h"
#include "Features/Skills/Models/SkillsSummary.h"

#include <QList>
#include <QString>

#include <optional>

// Reads the core's "skills list" text (colour codes already stripped): the
// summary line with the ready count and total, and the box table whose long
// cells may wrap onto continuation rows. Never fails: text it does not
// understand gives fewer skills or a 0/0 summary.
namespace SkillsParser {

struct Listing
{
    QList<SkillInfo> skills;
    SkillsSummary summary;
};

Listing parseSkillsList(const std::optional<QString> &output);

// The skill cell from its first ASCII character on, trimmed: an icon or emoji
// before the name is dropped.
QString nameFragment(const QString &skillCell);

} // namespace SkillsParser
