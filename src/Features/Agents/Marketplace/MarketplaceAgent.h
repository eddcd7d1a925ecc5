#pragma once

#include <QString>

// One agent of the built-in agent catalogue.
struct MarketplaceAgent
{
    QString id;
    QString name;
    QString division;
    QString description;

    bool operator==(const MarketplaceAgent &) const = default;
};
