#pragma once

#include <QString>

#include <functional>

// A two-way link to one text held elsewhere; reading and writing look the text
// up again each time, so the link stays valid while the holder's list changes.
struct TextBinding
{
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};
