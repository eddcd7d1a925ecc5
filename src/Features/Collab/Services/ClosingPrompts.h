#pragma once

#include "Features/Collab/Models/CollabSession.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The commander's closing turns of a collaboration: the verification of the
// products and the final report.
namespace ClosingPrompts {

inline constexpr int verifySummaryCharacters = 800;
inline constexpr int reportResultCharacters = 500;

// The folder of a sub-task of the collaboration; none when it has no usable name.
using TaskFolderOf = std::function<std::optional<QString>(const CollabSubTask &task)>;

struct VerificationBlocks
{
    QStringList blocks;
    // Whether any completed sub-task left a visible product.
    bool hasProducts = false;
};

// One block per completed sub-task: its products, their folder and its summary.
VerificationBlocks verificationBlocks(const CollabSession &session, const TaskFolderOf &taskFolder);
QString verificationPrompt(const QStringList &blocks, const QString &taskDescription);

// "✅", "❌", "⏭️" or "⏳".
QString statusMark(const CollabTaskStatus &status);
// Every sub-task's mark, result and failure reason, then the closing rules.
QString summaryPrompt(const CollabSession &session);

// The first `count` characters and "..." when the text is longer.
QString cutWithEllipsis(const QString &text, int count);
// The text of "output.md" in the folder; none when it is missing, unreadable or blank.
std::optional<QString> readSummaryFile(const QString &taskFolder);

} // namespace ClosingPrompts
