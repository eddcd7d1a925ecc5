#pragma once

// A model's prices per million tokens.
struct PresetModelCost
{
    double input = 0;
    double output = 0;
    double cacheRead = 0;
    double cacheWrite = 0;

    bool operator==(const PresetModelCost &) const = default;
};
