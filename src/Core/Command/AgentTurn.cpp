/*
 * Runs one agent turn by storing the message in a temporary file that the shell expands into the
 * -m argument. run() checks the size, writes the file, waits for the runner and then deletes the
 * file. A refusal before the runner is called is logged and returned as nullopt.
 */
#include "Core/Command/AgentTurn.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/PhaseLog.h"
#include "Platform/ShellQuote.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace AgentTurn {

namespace {

const PhaseLog &log()
{
    static const PhaseLog instance("AgentTurn");
    return instance;
}

QString promptFilePath(const QString &prefix)
{
    // A fresh UUID per turn keeps simultaneous turns from overwriting each other's prompt.
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return QDir(QDir::tempPath()).filePath(prefix + uuid + QStringLiteral(".txt"));
}

QString withoutTrailingLineBreaks(const QString &text)
{
    qsizetype end = text.size();
    // Only "\n" is dropped, as in the shell: "hi\n\n" counts as 2 bytes, while a final "\r" stays.
    while (end > 0 && text.at(end - 1) == u'\n')
        --end;
    return text.left(end);
}

} // namespace

QString commandLine(const AgentTurnRequest &request, const QString &promptPath)
{
    QString line;
    if (request.workingDirectory)
        line += QStringLiteral("cd ") + shellQuote(*request.workingDirectory) + QStringLiteral(" && ");
    line += QStringLiteral("orvane agent --agent ") + shellQuote(request.agentId);
    if (request.sessionId)
        line += QStringLiteral(" --session-id ") + shellQuote(*request.sessionId);
    if (request.coreTimeoutSeconds)
        line += QStringLiteral(" --timeout %1").arg(*request.coreTimeoutSeconds);
    if (request.channel)
        line += QStringLiteral(" --channel ") + shellQuote(*request.channel);
    // The outer double quotes keep the prompt one argument, with no word splitting or wildcard
    // expansion. Error output is merged into the reply.
    line += QStringLiteral(" -m \"$(cat ") + shellQuote(promptPath) + QStringLiteral(")\" 2>&1");
    return line;
}

bool fitsOneArgument(const QString &message)
{
    return withoutTrailingLineBreaks(message).toUtf8().size() <= maxPromptBytes;
}

// Both parameters are taken by value so that the coroutine owns them across the co_await.
QCoro::Task<std::optional<QString>> run(AgentTurnRequest request, CoreCommandRunner runner)
{
    // The limit counts UTF-8 bytes: 131071 pass, 131072 are refused.
    if (!fitsOneArgument(request.message)) {
        log().warning(QStringLiteral("prompt_too_long"),
                      {{QStringLiteral("agent"), request.agentId},
                       {QStringLiteral("bytes"), QString::number(request.message.toUtf8().size())}});
        co_return std::nullopt;
    }
    const QString promptPath = promptFilePath(request.promptFilePrefix);
    if (!AtomicJsonFile::writeBytes(promptPath, request.message.toUtf8())) {
        log().warning(QStringLiteral("prompt_file_unwritable"), {{QStringLiteral("agent"), request.agentId}});
        co_return std::nullopt;
    }
    auto running = runner(commandLine(request, promptPath), request.runTimeoutSeconds);
    const std::optional<QString> output = co_await std::move(running);
    // Reached for a nullopt output too, since that failure arrives as a value.
    QFile::remove(promptPath);
    co_return output;
}

} // namespace AgentTurn
