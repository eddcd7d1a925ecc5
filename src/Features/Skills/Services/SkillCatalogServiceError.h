#pragma once

#include <QString>

// Why a typed repository address was refused.
struct SkillCatalogServiceError
{
    enum class Kind {
        EmptyRepository,
        // Starts with "-", or is none of owner/repo, an address with "://"
        // and the git@ form.
        UnsupportedRepository,
    };

    Kind kind = Kind::EmptyRepository;

    QString localizedDescription() const;
};
