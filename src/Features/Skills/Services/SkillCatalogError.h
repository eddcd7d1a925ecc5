#pragma once

#include <QString>

// Why the catalog could not be read: a SKILL.md that exists but cannot be
// read as UTF-8 text.
struct SkillCatalogError
{
    QString path;
    QString reason;

    QString localizedDescription() const;
};
