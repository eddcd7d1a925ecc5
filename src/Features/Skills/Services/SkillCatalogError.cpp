/*
 * Words the error for the user from a translation key and an English text, with the path and then
 * the reason as arguments.
 */
#include "Features/Skills/Services/SkillCatalogError.h"

#include "Localization/I18n.h"

QString SkillCatalogError::localizedDescription() const
{
    return I18n::format(QStringLiteral("skills.error.unreadableSkillFile"), QStringLiteral("Could not read %@: %@"),
                        {path, reason});
}
