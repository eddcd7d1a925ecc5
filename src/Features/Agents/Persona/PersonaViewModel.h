#pragma once

#include <QString>

// The persona editor of an agent. So far: reading an IDENTITY.md.
class PersonaViewModel
{
public:
    struct ParsedIdentity
    {
        QString name;
        QString creature;
        QString vibe;
        QString division;

        bool operator==(const ParsedIdentity &) const = default;
    };

    // Lines "- **Name:**", "- **Creature:**", "- **Vibe:**" and "- **Division:**";
    // a later line of a kind replaces an earlier one.
    static ParsedIdentity parseIdentity(const QString &content);
};
