#include "Features/Skills/Services/SkillCatalogServiceError.h"

#include "Localization/I18n.h"

QString SkillCatalogServiceError::localizedDescription() const
{
    if (kind == Kind::EmptyRepository)
        return QStringLiteral("Repository is required.");
    return I18n::t(QStringLiteral("skills.error.unsupportedRepository"),
                   QStringLiteral("Enter the repository as owner/name, as an address with ://, or in the git@ form."));
}
