#pragma once

#include "Core/Command/OrvaneService.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

// A scripted stand-in for the login shell: each call is recorded and
// answered by the first rule whose text the line contains.
class FakeShell
{
public:
    struct Call
    {
        QString line;
        double timeout;
    };

    void on(const QString &contains, std::optional<QString> output, int exitStatus = 0)
    {
        m_state->rules.append({contains, [output, exitStatus](const QString &) {
                                   ShellResult result;
                                   result.output = output;
                                   result.exitStatus = exitStatus;
                                   return result;
                               }});
    }
    void on(const QString &contains, std::function<ShellResult(const QString &line)> answer)
    {
        m_state->rules.prepend({contains, std::move(answer)});
    }
    void clear() { m_state->rules.clear(); }

    OrvaneService::ShellFunction function() const
    {
        return [state = m_state](const QString &line, double timeout) -> QCoro::Task<ShellResult> {
            state->calls.append({line, timeout});
            for (const Rule &rule : std::as_const(state->rules)) {
                if (line.contains(rule.contains))
                    co_return rule.answer(line);
            }
            co_return ShellResult{QString(), 0, false};
        };
    }

    QList<Call> calls() const { return m_state->calls; }
    QStringList lines() const
    {
        QStringList lines;
        for (const Call &call : m_state->calls)
            lines.append(call.line);
        return lines;
    }
    qsizetype count(const QString &contains) const
    {
        qsizetype n = 0;
        for (const Call &call : m_state->calls)
            n += call.line.contains(contains) ? 1 : 0;
        return n;
    }
    void resetCalls() { m_state->calls.clear(); }

private:
    struct Rule
    {
        QString contains;
        std::function<ShellResult(const QString &)> answer;
    };
    struct State
    {
        QList<Rule> rules;
        QList<Call> calls;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
