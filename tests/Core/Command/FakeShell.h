/*
 * Lets code that takes an OrvaneService::ShellFunction run without starting a shell. Rules and
 * recorded calls sit in one shared state, so a rule added after function() was called still
 * applies. Tests add rules with on(), run the code, then read back the lines and timeouts it used.
 */
#pragma once

#include "Core/Command/OrvaneService.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include <QCoro/QCoroTimer>

// A scripted stand-in for the login shell: each call is recorded and
// answered by the most recently added rule whose text the line contains.
class FakeShell
{
public:
    struct Reply
    {
        ShellResult result;
        int delayMs = 0;
    };
    using Answer = std::function<Reply(const QString &line)>;

    // A missing text is passed on as such and stays distinct from empty output.
    static Reply output(std::optional<QString> text, int exitStatus = 0, int delayMs = 0)
    {
        return Reply{ShellResult{std::move(text), exitStatus, false}, delayMs};
    }

    void on(const QString &contains, std::optional<QString> text, int exitStatus = 0)
    {
        on(contains, [text, exitStatus](const QString &) { return output(text, exitStatus); });
    }
    // Prepending puts the newest rule first, so a later, narrower rule overrides an earlier one.
    void on(const QString &contains, Answer answer) { m_state->rules.prepend({contains, std::move(answer)}); }
    void clear() { m_state->rules.clear(); }

    OrvaneService::ShellFunction function() const
    {
        // Captures the shared state, not this object, so the function stays usable after the
        // FakeShell is gone.
        return [state = m_state](const QString &line, double timeout) -> QCoro::Task<ShellResult> {
            state->calls.append({line, timeout});
            // A line that no rule matches succeeds with empty output and exit status 0.
            Reply reply = output(QString());
            for (const Rule &rule : std::as_const(state->rules)) {
                if (line.contains(rule.contains)) {
                    reply = rule.answer(line);
                    break;
                }
            }
            // After the wait only the local reply is used, so the referenced line may be gone by
            // then.
            if (reply.delayMs > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(reply.delayMs));
            co_return reply.result;
        };
    }

    QStringList lines() const
    {
        QStringList lines;
        for (const Call &call : m_state->calls)
            lines.append(call.line);
        return lines;
    }
    // Gives the timeout of the first matching call, or -1 if there is none.
    double timeoutOf(const QString &contains) const
    {
        for (const Call &call : m_state->calls) {
            if (call.line.contains(contains))
                return call.timeout;
        }
        return -1;
    }
    qsizetype count(const QString &contains) const
    {
        qsizetype n = 0;
        for (const Call &call : m_state->calls)
            n += call.line.contains(contains) ? 1 : 0;
        return n;
    }
    // Forgets the calls but keeps the rules; clear() does the reverse.
    void resetCalls() { m_state->calls.clear(); }

private:
    struct Call
    {
        QString line;
        double timeout;
    };
    struct Rule
    {
        QString contains;
        Answer answer;
    };
    struct State
    {
        QList<Rule> rules;
        QList<Call> calls;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
