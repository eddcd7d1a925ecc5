#pragma once

// The ready count and total of the core's skills listing; 0 and 0 when the
// listing had no usable summary line.
struct SkillsSummary
{
    int ready = 0;
    int total = 0;

    bool operator==(const SkillsSummary &) const = default;
};
