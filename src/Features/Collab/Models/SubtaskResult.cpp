/*
 * Turns a result into one line of text, and its status into a name and back. The names are spelled
 * out in rawValue alone, and the reverse lookup compares against what it returns.
 */
#include "Features/Collab/Models/SubtaskResult.h"

#include "Localization/I18n.h"

QString SubtaskResult::statusMessage() const
{
    switch (status) {
    case Status::completed:
        if (artifactFiles.isEmpty())
            return I18n::t(QStringLiteral("collab.result.status.completed"));
        // The files are joined into one argument, so "a.md" and "b.md" appear as "a.md, b.md".
        return I18n::format(QStringLiteral("collab.result.status.completedFiles"), std::nullopt,
                            {artifactFiles.join(QStringLiteral(", "))});
    case Status::incomplete:
        return I18n::t(QStringLiteral("collab.result.status.unconfirmed"));
    case Status::failed:
        break;
    }
    // Only the presence of output is tested, not its text: an output that is set, even to an empty
    // string, picks the empty-content message, and none picks the no-response one.
    return I18n::t(output ? QStringLiteral("collab.result.status.emptyContent")
                          : QStringLiteral("collab.result.status.noResponse"));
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
    // A new status has to be added to this list as well, or its name will not be recognised.
    for (Status status : {Status::completed, Status::incomplete, Status::failed}) {
        if (rawValue(status) == text)
            return status;
    }
    return std::nullopt;
}
