#pragma once

#include <QString>
#include <optional>

// One command line run in the login shell. `output` is the trimmed standard
// output, none when the shell could not start or the output was not UTF-8.
struct ShellResult
{
    std::optional<QString> output;
    int exitStatus = -1;
    bool timedOut = false;

    bool succeeded() const { return output.has_value() && !timedOut && exitStatus == 0; }
};
