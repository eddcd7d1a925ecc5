#include "Features/Collab/Models/SubtaskResult.h"

QString SubtaskResult::statusMessage() const
{
    switch (status) {
    case Status::completed:
        if (artifactFiles.isEmpty())
            return QStringLiteral("Completed");
        return QStringLiteral("Completed (files: %1)").arg(artifactFiles.join(QStringLiteral(", ")));
    case Status::incomplete:
        return QStringLiteral("Output exists but not confirmed (no output.md)");
    case Status::failed:
        break;
    }
    return output ? QStringLiteral("Agent returned empty content") : QStringLiteral("Agent not responding");
}

QString SubtaskResult::rawValue(Status status)
{
    switch (status) {
    case Status::completed:
        return QStringLiteral("completed");
    case Status::incomplete:
        return QStringLiteral("incomplete");
    case Status::failed:
        break;
    }
    return QStringLiteral("failed");
}

std::optional<SubtaskResult::Status> SubtaskResult::statusFromRawValue(const QString &text)
{
    for (Status status : {Status::completed, Status::incomplete, Status::failed}) {
        if (rawValue(status) == text)
            return status;
    }
    return std::nullopt;
}
