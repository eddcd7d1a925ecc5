/*
 * Lets skill tests script a command runner and decide when its answers arrive, by keeping a
 * promise for each held line until release.
 */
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

// Stands in for the core's command runner: records every line with its
// time-out and answers from `answer`; while `holding`, lines wait until the
// test releases them.
class FakeSkillCore
{
public:
    struct Call
    {
        QString line;
        double timeout = 0;
    };

    QList<Call> calls;
    // By default a line succeeds with no output.
    std::function<ShellResult(const QString &line)> answer = [](const QString &) { return ShellResult{QString(), 0}; };
    bool holding = false;

    QStringList lines() const
    {
        QStringList all;
        for (const Call &call : calls)
            all.append(call.line);
        return all;
    }

    qsizetype heldCount() const { return m_held.size(); }
    void releaseHeld()
    {
        // The list is emptied first, so a line arriving during the release waits for the next one.
        // Answers are computed now, so a test may change `answer` while lines are held.
        const auto held = std::exchange(m_held, {});
        for (const auto &[promise, line] : held) {
            promise->addResult(answer(line));
            promise->finish();
        }
    }

    // The returned function captures this object, which must outlive it and its pending tasks.
    std::function<QCoro::Task<ShellResult>(QString, double)> runner()
    {
        return [this](QString line, double timeout) { return run(std::move(line), timeout); };
    }

private:
    QCoro::Task<ShellResult> run(QString line, double timeout)
    {
        // Recorded before any waiting, so held lines already show up in `calls`.
        calls.append({line, timeout});
        if (!holding)
            co_return answer(line);
        // Shared between the waiting coroutine and the held list, so it outlives its removal from
        // the list.
        auto promise = std::make_shared<QPromise<ShellResult>>();
        promise->start();
        m_held.append({promise, line});
        co_return co_await promise->future();
    }

    QList<std::pair<std::shared_ptr<QPromise<ShellResult>>, QString>> m_held;
};
