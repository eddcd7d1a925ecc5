/*
 * Turns the reason a skills command line could not be built into a translated message.
 */
#include "Features/Skills/Services/SkillCatalogServiceError.h"

#include "Localization/I18n.h"

QString SkillCatalogServiceError::localizedDescription() const
{
    switch (kind) {
    case Kind::EmptyRepository:
        return I18n::t(QStringLiteral("skills.error.repositoryRequired"), QStringLiteral("Repository is required."));
    case Kind::UnsupportedRepository:
        return I18n::t(QStringLiteral("skills.error.unsupportedRepository"));
    case Kind::SkillsProgramMissing:
        return I18n::t(QStringLiteral("skills.error.skillsProgramMissing"));
    }
    // Reached only if kind holds a value outside the enumerators; the caller then gets a null
    // string.
    return {};
}
