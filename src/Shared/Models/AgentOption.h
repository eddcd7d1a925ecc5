#pragma once

#include <QHashFunctions>
#include <QString>

// One agent in the agent lists: the sidebar, the composer's picker, the
// settings and the collaboration mode. Equal only when every field matches.
struct AgentOption
{
    QString id;
    QString name;
    QString emoji;
    QString description;
    QString model;
    QString division;

    friend bool operator==(const AgentOption &, const AgentOption &) = default;
    friend size_t qHash(const AgentOption &option, size_t seed = 0)
    {
        return qHashMulti(seed, option.id, option.name, option.emoji, option.description, option.model, option.division);
    }
};
