#pragma once

#include <QString>

#include <optional>

// The project folder a chat works in, as a turn tells the agent about it.
struct ChatProjectRecord
{
    QString id;
    QString displayName;
    QString rootPath;

    // The block appended to a turn's message; empty without a project.
    static QString contextMessage(const std::optional<ChatProjectRecord> &project)
    {
        if (!project)
            return {};
        return QStringLiteral("\n[Project Context]\nCurrent project: ") + project->displayName
             + QStringLiteral("\nProject root: ") + project->rootPath
             + QStringLiteral("\nUse local project tools or local file paths to inspect source. Do not assume stale "
                              "paths are correct.");
    }
};
