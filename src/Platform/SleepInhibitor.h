#pragma once

#include <QString>

// Keeps the machine from going to sleep, or idling into it, while held.
// Holding twice is holding once; releasing what is not held does nothing.
class SleepInhibitor
{
public:
    virtual ~SleepInhibitor() = default;

    virtual void hold(const QString &reason) = 0;
    virtual void release() = 0;
};
