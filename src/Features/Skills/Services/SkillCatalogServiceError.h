#pragma once

#include <QString>

// Why a skills command line could not be built.
struct SkillCatalogServiceError
{
    enum class Kind {
        EmptyRepository,
        // Starts with "-": the skills program would read it as an option.
        UnsupportedRepository,
        // The core has no skills program of its own; nothing may be fetched in its place.
        SkillsProgramMissing,
    };

    Kind kind = Kind::EmptyRepository;

    QString localizedDescription() const;
};
