/*
 * Maps each mode to the translation key of its title; Installed leaves the switch and takes the
 * final return.
 */
#include "Features/Skills/Models/SkillDisplayMode.h"

QString skillDisplayModeTitleKey(SkillDisplayMode mode)
{
    switch (mode) {
    case SkillDisplayMode::Recommend:
        return QStringLiteral("catalog.section.recommend");
    case SkillDisplayMode::All:
        return QStringLiteral("catalog.section.all");
    case SkillDisplayMode::Installed:
        break;
    }
    return QStringLiteral("catalog.section.installed");
}
