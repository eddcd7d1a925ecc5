#pragma once

#include <QString>

// One agent in the agent lists.
struct AgentOption
{
    QString id;
    QString name;
    QString emoji;
    QString description;
    QString model;
    QString division;

    friend bool operator==(const AgentOption &, const AgentOption &) = default;
};
