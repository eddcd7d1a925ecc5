#pragma once

#include <QString>
#include <optional>

// A catalogue agent's texts in the current language.
struct I18nAgentDisplay
{
    QString name;
    QString division;
    QString description;
    QString vibe;
    std::optional<QString> specialty;
    std::optional<QString> whenToUse;
    QString content;

    bool operator==(const I18nAgentDisplay &) const = default;
};
