#pragma once

#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "TurnGate.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

// A commander that answers each turn with the next scripted reply (none when
// the script has run out), once its gate lets it, and records what it was sent.
struct ScriptedCommander
{
    struct Turn
    {
        QString line;
        QString prompt;
        double timeout = 0;
    };

    QList<std::optional<QString>> replies;
    QList<Turn> turns;
    TurnGate gate;

    static QString promptOf(const QString &line)
    {
        const QString open = QStringLiteral("$(cat '");
        const qsizetype start = line.indexOf(open) + open.size();
        const qsizetype end = line.lastIndexOf(QStringLiteral("')\""));
        QString path = line.mid(start, end - start);
        path.replace(QStringLiteral("'\\''"), QStringLiteral("'"));
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    CoreCommandRunner runner()
    {
        return [this](QString line, double timeout) -> QCoro::Task<std::optional<QString>> {
            turns.append({line, promptOf(line), timeout});
            const std::optional<QString> reply = replies.isEmpty() ? std::nullopt : replies.takeFirst();
            co_await gate.pass();
            co_return reply;
        };
    }

    QString lastPrompt() const { return turns.isEmpty() ? QString() : turns.last().prompt; }
};
