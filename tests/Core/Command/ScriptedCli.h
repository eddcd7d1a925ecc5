/*
 * Answers the repairs' command lines from rules a test sets up, in place of a real shell, and
 * records each line it is asked. Rules and recorded lines live in one shared state that the
 * function handed out also holds, so rules added after function() still count and the function
 * outlives the ScriptedCli itself. Free helpers supply the restart help text and a JSON restart
 * result.
 */
#pragma once

#include "Core/Command/SafeGatewayRepairCoordinator.h"
#include "Core/Command/SafeGatewayShellResult.h"

#include <QStringList>
#include <functional>
#include <memory>

// A scripted core CLI for the repairs: answers command lines by the first
// matching rule; wrapped lines get the exit-status marker appended.
class ScriptedCli
{
public:
    struct Answer
    {
        std::optional<QString> output;
        int exitStatus = 0;
    };

    void on(const QString &contains, std::optional<QString> output, int exitStatus = 0)
    {
        // Prepending puts the newest rule first, so a test overrides an earlier answer, such as
        // one from settingsInForce(), by adding a rule for the same text later.
        m_state->rules.prepend({contains, [output, exitStatus] { return Answer{output, exitStatus}; }});
    }
    void on(const QString &contains, std::function<Answer()> answer) { m_state->rules.prepend({contains, std::move(answer)}); }

    // The core's answers when both settings are in force.
    void settingsInForce()
    {
        on("config get gateway.reload.deferralTimeoutMs", std::optional<QString>("0"));
        on("config get session.dmScope", std::optional<QString>("\"per-channel-peer\""));
    }

    SafeGatewayRepairCoordinator::RunCommand function() const
    {
        return [state = m_state](const QString &line, double) -> QCoro::Task<std::optional<QString>> {
            state->lines.append(line);
            const QString marker = QString::fromLatin1(SafeGatewayShellResult::marker);
            const bool wrapped = line.contains(marker);
            for (const Rule &rule : std::as_const(state->rules)) {
                if (!line.contains(rule.contains))
                    continue;
                const Answer answer = rule.answer();
                // An absent output is passed on as it is, even for a wrapped line: no marker and
                // no status are added.
                if (!answer.output || !wrapped)
                    co_return answer.output;
                // Output "0" with status 0 becomes "0", a line feed, the marker and then "0".
                co_return *answer.output + QStringLiteral("\n") + marker + QString::number(answer.exitStatus);
            }
            // A line without a rule fails in the form its caller reads: status 1 behind the marker
            // when wrapped, no output at all otherwise.
            co_return wrapped ? std::optional<QString>("Error: unscripted\n" + marker + "1") : std::optional<QString>();
        };
    }

    QStringList lines() const { return m_state->lines; }
    qsizetype count(const QString &contains) const
    {
        return std::count_if(m_state->lines.cbegin(), m_state->lines.cend(),
                             [&](const QString &line) { return line.contains(contains); });
    }

private:
    struct Rule
    {
        QString contains;
        std::function<Answer()> answer;
    };
    struct State
    {
        QList<Rule> rules;
        QStringList lines;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

inline const QString safeRestartHelp = QStringLiteral(
    "  --safe  Restart only when idle, waiting as long as gateway.reload.deferralTimeoutMs allows (0 = indefinitely)\n"
    "  --json  Print the result as JSON.");

inline QString safeRestartAnswer(const QString &result, const QString &counts = QStringLiteral("{}"))
{
    // Both values go in unescaped, `result` between quotes and `counts` as raw JSON, so `counts`
    // must be a complete JSON value.
    return QStringLiteral("{\"ok\": true, \"result\": \"%1\", \"preflight\": {\"safe\": true, \"counts\": %2}}").arg(result, counts);
}
