/*
 * Turns token usage into graded snapshots and decides which of them deserve a notice. For each
 * enabled rule, evaluate() finds the usage, estimates its cost and grades both against the rule's
 * limits. It then swaps in the new snapshots and compares them with the ones they replace. That
 * earlier list lives only in memory, so after a restart the first evaluation has nothing to
 * compare with.
 */
#include "Features/Budget/Services/BudgetService.h"

#include "Features/Budget/Services/BudgetServiceLog.h"
#include "Platform/DesktopNotifier.h"
#include "Platform/PhaseLog.h"
#include "Platform/SaturatingNumbers.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cmath>

namespace {

struct Usage
{
    qint64 input = 0;
    qint64 output = 0;
    qint64 total = 0;
};

Usage usageFor(const BudgetRule &rule, const std::optional<SessionsSummary> &sessions)
{
    // Without a summary, or for an agent not listed in it, usage is zero; the rule still gets a
    // snapshot.
    if (!sessions)
        return {};
    if (rule.scope == BudgetScope::Global)
        return {sessions->totalInput, sessions->totalOutput, sessions->totalTokens};
    // An agent rule carries the agent's own id as its rule id, which is what links it to the
    // usage.
    const auto agent = std::find_if(sessions->agents.cbegin(), sessions->agents.cend(),
                                    [&rule](const AgentSessionInfo &info) { return info.agentId == rule.id; });
    if (agent == sessions->agents.cend())
        return {};
    return {agent->inputTokens, agent->outputTokens, agent->totalTokens};
}

BudgetStatus statusFor(double ratio, double warnRatio)
{
    // The limit is tested before the warning level, so a warnRatio above 1 never yields Warn. With
    // a limit of 100,000 and a warnRatio of 0.8, 79,999 tokens are Ok, 80,000 are Warn and 100,000
    // are already Over.
    if (ratio >= 1.0)
        return BudgetStatus::Over;
    if (ratio >= warnRatio)
        return BudgetStatus::Warn;
    return BudgetStatus::Ok;
}

BudgetSnapshot grade(const BudgetRule &rule, const Usage &usage, double cost)
{
    BudgetSnapshot snapshot{.id = rule.id,
                            .label = rule.label,
                            .scope = rule.scope,
                            .tokensUsed = usage.total,
                            .inputTokens = usage.input,
                            .outputTokens = usage.output,
                            .estimatedCost = cost,
                            .tokenLimit = rule.tokenLimit,
                            .costLimit = rule.costLimit,
                            .warnRatio = rule.warnRatio};
    // A limit of zero means none. The check also avoids dividing by zero and leaves the snapshot's
    // own default percent and status in place. Despite its name, tokenPercent is a fraction: 0.5
    // is half the limit.
    if (rule.tokenLimit > 0) {
        snapshot.tokenPercent = double(usage.total) / double(rule.tokenLimit);
        snapshot.tokenStatus = statusFor(snapshot.tokenPercent, rule.warnRatio);
    }
    if (rule.costLimit > 0) {
        snapshot.costPercent = cost / rule.costLimit;
        snapshot.costStatus = statusFor(snapshot.costPercent, rule.warnRatio);
    }
    // Notices go by this combined status, so a rule with only a cost limit can raise one too.
    snapshot.overallStatus = worseBudgetStatus(snapshot.tokenStatus, snapshot.costStatus);
    return snapshot;
}

QString statusWord(BudgetStatus status)
{
    switch (status) {
    case BudgetStatus::Warn:
        return QStringLiteral("Warning");
    case BudgetStatus::Over:
        return QStringLiteral("Over Budget");
    case BudgetStatus::Ok:
        break;
    }
    return QStringLiteral("Status OK");
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString translated(const char *text)
{
    return QCoreApplication::translate("BudgetService", text);
}

} // namespace

double BudgetService::estimateCost(qint64 inputTokens, qint64 outputTokens, const QList<PresetModel> &modelCosts)
{
    // Without prices the cost is zero, and the average below would divide by zero.
    if (modelCosts.isEmpty())
        return 0;
    double inputPrice = 0;
    double outputPrice = 0;
    for (const PresetModel &model : modelCosts) {
        inputPrice += model.cost.input;
        outputPrice += model.cost.output;
    }
    const double count = double(modelCosts.size());
    // Prices are per million tokens and averaged over all models, because the usage passed in
    // isn't split by model. With input prices 2 and 4 and output prices 10 and 20, the averages
    // are 3 and 15; 1,000,000 input and 200,000 output tokens then cost 3 + 3 = 6.
    return double(inputTokens) / 1'000'000 * (inputPrice / count) + double(outputTokens) / 1'000'000 * (outputPrice / count);
}

QList<BudgetSnapshot> BudgetService::evaluate(const std::optional<SessionsSummary> &sessions,
                                              const QList<PresetModel> &modelCosts)
{
    budgetServiceConsole().info(QStringLiteral("evaluate() called with sessions: %1, modelCosts: %2")
            .arg(flag(sessions.has_value()))
            .arg(modelCosts.size()));
    QList<BudgetSnapshot> current;
    for (const BudgetRule &rule : m_config.rules) {
        if (!rule.enabled)
            continue;
        const Usage usage = usageFor(rule, sessions);
        current.append(grade(rule, usage, estimateCost(usage.input, usage.output, modelCosts)));
    }
    // The old list must be taken before it is overwritten, or checkAndNotify() would compare the
    // new snapshots with themselves. The member is set before the signal, so listeners that call
    // snapshots() get the new list.
    const QList<BudgetSnapshot> previous = m_snapshots;
    m_snapshots = current;
    Q_EMIT snapshotsChanged();
    checkAndNotify(previous, current);
    return current;
}

void BudgetService::checkAndNotify(const QList<BudgetSnapshot> &previous, const QList<BudgetSnapshot> &current)
{
    budgetServiceConsole().info(QStringLiteral("checkAndNotify() - previous: %1, current: %2")
            .arg(previous.size())
            .arg(current.size()));
    for (const BudgetSnapshot &snapshot : current) {
        const auto earlier = std::find_if(previous.cbegin(), previous.cend(),
                                          [&snapshot](const BudgetSnapshot &entry) { return entry.id == snapshot.id; });
        // A rule without an earlier snapshot, such as one just added or enabled, counts as Ok with
        // zero tokens. If it is already over its limit, its first evaluation posts a notice.
        const BudgetStatus previousStatus = earlier != previous.cend() ? earlier->overallStatus : BudgetStatus::Ok;
        const qint64 previousTokens = earlier != previous.cend() ? earlier->tokensUsed : 0;
        const bool usageIncreased = previousTokens < snapshot.tokensUsed;
        budgetServiceConsole().info(QStringLiteral("Processing %1 (id:%2) - status: %3, tokens: %4/%5, prevStatus: %6")
                .arg(snapshot.label, snapshot.id, statusWord(snapshot.overallStatus))
                .arg(snapshot.tokensUsed)
                .arg(snapshot.tokenLimit)
                .arg(statusWord(previousStatus)));
        const bool transitioned = previousStatus != snapshot.overallStatus;
        // A notice needs a change of status or more tokens than last time. A rule that is Over at
        // 120,000 tokens stays quiet while the count holds and posts again at 121,000. Falling
        // from Over to Warn is also a change, so it posts the warning.
        if (snapshot.overallStatus == BudgetStatus::Over && m_config.notifyOnOver && (transitioned || usageIncreased)) {
            sendNotification(translated("⚠️ Budget Exceeded!"),
                             translated("%1: %2 / %3 tokens used").arg(snapshot.label).arg(snapshot.tokensUsed).arg(snapshot.tokenLimit));
        } else if (snapshot.overallStatus == BudgetStatus::Warn && m_config.notifyOnWarn && (transitioned || usageIncreased)) {
            // Truncated, so a fraction of 0.856 reads as 85 and the text never rounds up to a
            // level not yet reached. A tiny limit can push the value beyond the integer range,
            // hence the clamp.
            const qint64 percent = SaturatingNumbers::clampedInteger(std::trunc(snapshot.tokenPercent * 100));
            sendNotification(translated("Budget Warning"),
                             translated("%1: usage at %2% of limit").arg(snapshot.label).arg(percent));
        }
    }
}

void BudgetService::sendNotification(const QString &title, const QString &body)
{
    budgetServiceConsole().info(QStringLiteral("📢 Delivering notification - ") + title + ": " + body);
    // The notifier is held by a guarded pointer that becomes null if it is destroyed; the line
    // above is logged either way.
    if (m_notifier)
        m_notifier->post(title, body);
}
