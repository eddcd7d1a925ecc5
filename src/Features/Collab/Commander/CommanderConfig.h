#pragma once

#include <QString>

// The collaboration engine's four user settings, kept in
// ~/.orvane/commander-config.json. Every reader takes the live value at the
// moment of use, so a change applies from the next turn or wave.
struct CommanderConfig
{
    int agentTimeout = 1200;            // seconds per agent turn
    int maxConcurrency = 0;             // sub-tasks per wave; 0 or less: no limit
    int progressHistoryLimit = 3000;    // characters of earlier progress in a retried prompt
    int taskContextDisplayLimit = 500;  // characters of the clarified context the panel shows

    // The file's values; all four defaults when it is missing, not JSON, or
    // any key is missing or not an integer.
    static CommanderConfig load();
    // Replaces the file atomically, so a crash leaves the old file or the new
    // one; a failure keeps the values in memory only and is not reported.
    void save() const;
    // agentTimeout for the panel: "20m", "1m 30s", "1h", "1.5h".
    QString timeoutDisplay() const;

    static QString configFilePath();

    friend bool operator==(const CommanderConfig &, const CommanderConfig &) = default;
};
