#pragma once

#include <QString>

// A collaboration's "session.json" that could not be read: listed in the
// history by its file name, never opened.
struct UnreadableSessionFile
{
    // "<collaboration folder>/session.json".
    QString fileName;
    QString reason;

    friend bool operator==(const UnreadableSessionFile &, const UnreadableSessionFile &) = default;
};
