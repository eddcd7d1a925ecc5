#pragma once

#include "Core/Command/ShellResult.h"

#include <QFuture>
#include <QList>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <utility>

// Stands in for the core's command runner of the skills and plugins tests:
// records every line with its time-out and answers from `answer`; lines that
// `hold` picks wait until the test finishes or releases them.
class FakeCatalogCore
{
public:
    struct Call
    {
        QString line;
        double timeout = 0;
    };

    QList<Call> calls;
    std::function<ShellResult(const QString &line)> answer = [](const QString &) { return exited(QString(), 0); };
    std::function<bool(const QString &line)> hold = noLine;

    static bool everyLine(const QString &) { return true; }
    static bool noLine(const QString &) { return false; }

    static ShellResult exited(const std::optional<QString> &output, int status, bool timedOut = false)
    {
        return ShellResult{output, status, timedOut};
    }

    QStringList lines() const
    {
        QStringList all;
        for (const Call &call : calls)
            all.append(call.line);
        return all;
    }

    qsizetype heldCount() const { return m_held.size(); }
    // Answers the held line at `index` (in the order they arrived).
    void finishHeld(qsizetype index, const ShellResult &result)
    {
        const std::shared_ptr<QPromise<ShellResult>> promise = m_held.takeAt(index).first;
        promise->addResult(result);
        promise->finish();
    }
    // Answers every held line from `answer`, in the order they arrived.
    void releaseHeld()
    {
        const auto held = std::exchange(m_held, {});
        for (const auto &[promise, line] : held) {
            promise->addResult(answer(line));
            promise->finish();
        }
    }

    std::function<QCoro::Task<ShellResult>(QString, double)> runner()
    {
        return [this](QString line, double timeout) { return run(std::move(line), timeout); };
    }

private:
    QCoro::Task<ShellResult> run(QString line, double timeout)
    {
        calls.append({line, timeout});
        if (!hold(line))
            co_return answer(line);
        auto promise = std::make_shared<QPromise<ShellResult>>();
        promise->start();
        m_held.append({promise, line});
        co_return co_await promise->future();
    }

    QList<std::pair<std::shared_ptr<QPromise<ShellResult>>, QString>> m_held;
};
