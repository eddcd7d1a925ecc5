#pragma once

#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Models/SubtaskResult.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The completion protocol of a sub-task turn: what the prompt asks of the
// agent, which agent and core session the turn runs in, and the verdict read
// from the files the agent left in its task folder.
namespace SubtaskProtocol {

inline constexpr int summaryOutputCharacters = 2000;

// The sub-task's prompt with the protocol: plan and progress in
// "progress.md", products under "artifacts", the summary in "output.md".
QString completionPrompt(const QString &taskPrompt, const QString &taskFolder);
// The earlier attempts' records for a retried turn, newest `limit`
// characters; empty when the history is blank. A negative limit counts as 0.
QString resumeBlock(const QString &history, int limit, const QString &taskFolder);

struct TurnTarget
{
    QString agentId;
    QString sessionId;
    // The assigned agent is not installed, so "main" plays the role.
    bool playsRole = false;
};

// The agent the sub-task runs on and its core session: a sub-task whose one
// dependency ran on the same agent continues that dependency's session.
TurnTarget turnTarget(const CollabSession &session, const CollabSubTask &task, const QSet<QString> &installedAgents);

// The "output.md" the engine writes when the agent left products but no summary.
QString automaticSummary(const QStringList &artifactFiles, const std::optional<QString> &filteredOutput);

struct Verdict
{
    SubtaskResult::Status status = SubtaskResult::Status::failed;
    std::optional<QString> output;
    QStringList artifactFiles;
    bool hasOutputMd = false;
};

// Reads the task folder after the turn. Products count only when this turn
// created or changed one (`productsChanged`); then a missing summary is
// written for the agent.
Verdict evaluate(const QString &taskFolder, const std::optional<QString> &filteredOutput, bool productsChanged);

} // namespace SubtaskProtocol
