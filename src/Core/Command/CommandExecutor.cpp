/*
 * Runs programs as coroutines and finds where command line tools are installed. execute() counts
 * the run and passes it to executeNormal(), which streams decoded text into the shared output and
 * the caller's handler, then returns the whole standard output or an error. getCommandPath() tries
 * known locations, then login shells, then fixed folders, and the version methods run a path
 * through the same shell helper. The object may be destroyed during a wait, so code that uses it
 * afterwards holds a QPointer and tests it first.
 */
#include "CommandExecutor.h"

#include "CoreCliHelpers.h"
#include "LoginShell.h"
#include "ProcessRunner.h"

#include "Platform/HomeDirectory.h"
#include "Platform/ShellQuote.h"
#include "Platform/StrictUtf8.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStringDecoder>

#include <algorithm>
#include <memory>

namespace {

// The first character is dropped unchecked and pieces that are not numbers are skipped: "v20.11.0"
// gives 20, 11, 0.
QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> numbers;
    for (const QString &piece : version.mid(1).split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 number = piece.toLongLong(&ok);
        if (ok)
            numbers.append(number);
    }
    return numbers;
}

// A login shell started with -c does not by itself read .zshrc, where PATH is often extended, so
// the script sources the file. The ";" lets `which` run even if the file is missing.
QString whichScript(const QString &shell, const QString &command)
{
    const QString profile = shell == QLatin1String("/bin/zsh") ? QStringLiteral(".zshrc") : QStringLiteral(".bashrc");
    return QStringLiteral("[ -f \"$HOME/") + profile + QStringLiteral("\" ] && . \"$HOME/") + profile
        + QStringLiteral("\" 2>/dev/null; which ") + shellQuote(command);
}

} // namespace

CommandExecutor::CommandExecutor(PermissionManager *permissionManager, QObject *parent)
    : QObject(parent)
    , m_permissionManager(permissionManager)
{
}

QCoro::Task<CommandExecutor::Result> CommandExecutor::execute(const QString &executablePath,
                                                              const QStringList &arguments,
                                                              OutputHandler outputHandler)
{
    QPointer<CommandExecutor> self(this);
    // The counter is shared with noteExternalRun(), and the signal marks only the steps 0 to 1 and
    // 1 to 0, so overlapping runs emit it once each way.
    if (++m_activeRuns == 1)
        Q_EMIT isExecutingChanged();
    Result result = co_await executeNormal(executablePath, arguments, std::move(outputHandler));
    // A failed run is counted down too, because errors come back as values.
    if (self && --m_activeRuns == 0)
        Q_EMIT isExecutingChanged();
    co_return result;
}

QCoro::Task<CommandExecutor::Result> CommandExecutor::executeNormal(const QString &executablePath,
                                                                    const QStringList &arguments,
                                                                    OutputHandler outputHandler)
{
    QPointer<CommandExecutor> self(this);
    // One decoder per stream keeps a character split across chunks whole.
    auto outDecoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);
    auto errDecoder = std::make_shared<QStringDecoder>(QStringDecoder::Utf8);

    ProcessRequest request;
    request.program = executablePath;
    request.arguments = arguments;
    request.onChunk = [self, outDecoder, errDecoder, outputHandler](const QByteArray &chunk, bool isError) {
        const QString text = (isError ? *errDecoder : *outDecoder).decode(chunk);
        // A chunk that ends inside a character may decode to nothing yet; the decoder holds the
        // bytes until the next chunk.
        if (self && !text.isEmpty())
            self->appendOutput(text, outputHandler);
    };

    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    if (!outcome.launched)
        co_return std::unexpected(CommandError::executionFailed(outcome.launchError));
    if (outcome.exitStatus != 0) {
        const QString message = strictUtf8(outcome.standardError).value_or(QStringLiteral("Unknown error"));
        co_return std::unexpected(CommandError::executionFailed(message));
    }
    // Output that cannot be decoded still counts as success, with an empty string.
    co_return strictUtf8(outcome.standardOutput).value_or(QString());
}

void CommandExecutor::noteExternalRun(bool started)
{
    // A stop without a matching start is ignored, so the count cannot fall below zero.
    if (started ? ++m_activeRuns == 1 : (m_activeRuns > 0 && --m_activeRuns == 0))
        Q_EMIT isExecutingChanged();
}

void CommandExecutor::appendOutput(const QString &text, const OutputHandler &handler)
{
    // Appended before the signal and the handler, so both find the new text already in the output.
    m_output.append(text);
    Q_EMIT outputChanged();
    if (handler)
        handler(text);
}

QCoro::Task<std::optional<QString>> CommandExecutor::getCommandPath(QString command)
{
    QPointer<CommandExecutor> self(this);
    const QString home = HomeDirectory::path();
    const QDir homeDir(home);

    std::optional<QString> knownCandidate;
    if (command == QLatin1String("node") || command == QLatin1String("npm") || command == QLatin1String("npx"))
        knownCandidate = homeDir.filePath(QStringLiteral(".orvane/node/bin/") + command);
    else if (command == QLatin1String("orvane"))
        knownCandidate = CoreCliHelpers::preferredOrvaneInvocationPath(home).value_or(CoreCliHelpers::globalCliLinkPath(home));
    // The core's entry script is not executable but is run through node.
    if (knownCandidate && QFileInfo(*knownCandidate).isFile())
        co_return knownCandidate;

    for (const QString &shell : {QStringLiteral("/bin/zsh"), QStringLiteral("/bin/bash")}) {
        // The temporary script string is bound to a reference and lives until this full
        // expression, including the wait, has ended.
        const std::optional<QString> answer = co_await lastLineOfShellRun(shell, whichScript(shell, command));
        if (!self)
            co_return std::nullopt;
        // `which` may print an alias or a "not found" text instead of a path; the slash and the
        // file test reject those.
        if (answer && answer->startsWith(QLatin1Char('/')) && CoreCliHelpers::isExecutableFile(*answer))
            co_return answer;
    }

    for (const QString &candidate : fallbackCommandPaths(home, command)) {
        if (CoreCliHelpers::isExecutableFile(candidate))
            co_return candidate;
    }
    co_return std::nullopt;
}

QStringList CommandExecutor::fallbackCommandPaths(const QString &homeDir, const QString &command)
{
    // The order is the priority, as the caller takes the first executable one. Only the nvm entry
    // has been checked already.
    const QDir home(homeDir);
    QStringList paths;
    if (const auto nvm = findLatestNvmBin(homeDir, command))
        paths.append(*nvm);
    paths << home.filePath(QStringLiteral(".npm-global/bin/") + command)
          << QStringLiteral("/opt/homebrew/bin/") + command << QStringLiteral("/usr/local/bin/") + command
          << home.filePath(QStringLiteral(".volta/bin/") + command)
          << home.filePath(QStringLiteral("Library/pnpm/") + command)
          << home.filePath(QStringLiteral(".nvs/default/bin/") + command)
          << home.filePath(QStringLiteral("tools/nvs/default/bin/") + command);
    return paths;
}

QCoro::Task<std::optional<QString>> CommandExecutor::getCommandVersion(QString command, QString versionArgument)
{
    QPointer<CommandExecutor> self(this);
    const std::optional<QString> path = co_await getCommandPath(command);
    if (!self || !path)
        co_return std::nullopt;
    co_return co_await getVersionAt(*path, versionArgument);
}

QCoro::Task<std::optional<QString>> CommandExecutor::getVersionAt(QString path, QString versionArgument)
{
    co_return co_await lastLineOfShellRun(LoginShell::path(), shellQuote(path) + QLatin1Char(' ') + shellQuote(versionArgument));
}

QCoro::Task<std::optional<QString>> CommandExecutor::lastLineOfShellRun(const QString &shell, const QString &script)
{
    ProcessRequest request;
    request.program = shell;
    request.arguments = {QStringLiteral("-l"), QStringLiteral("-c"), script};
    // The shell runs the user's profile, which may hang, so the probe is given a time limit.
    request.timeout = m_probeTimeout;
    request.terminateGrace = std::chrono::milliseconds(1'000);
    request.killGrace = std::chrono::milliseconds(1'000);
    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    if (!outcome.succeeded())
        co_return std::nullopt;
    // Profiles may print lines of their own first; the answer is expected last.
    const QString line = CoreCliHelpers::lastOutputLine(strictUtf8(outcome.standardOutput).value_or(QString()));
    if (line.isEmpty())
        co_return std::nullopt;
    co_return line;
}

std::optional<QString> CommandExecutor::findLatestNvmBin(const QString &homeDir, const QString &command)
{
    const QString versionsPath = QDir(homeDir).filePath(QStringLiteral(".nvm/versions/node"));
    const QDir versions(versionsPath);
    if (!versions.exists())
        return std::nullopt;
    QStringList entries = versions.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    // Needed because versionNumbers() cuts the first character without looking at it.
    entries.removeIf([](const QString &entry) { return !entry.startsWith(QLatin1Char('v')); });
    std::stable_sort(entries.begin(), entries.end(), compareNodeVersions);
    // Goes from newest to oldest, so a version lacking this command is passed over: if v22 has no
    // such file, v20 is tried.
    for (const QString &entry : std::as_const(entries)) {
        const QString candidate = versionsPath + QLatin1Char('/') + entry + QStringLiteral("/bin/") + command;
        if (CoreCliHelpers::isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Sorts descending by number, not by text: v20.11.0 comes before v20.9.0 because 11 exceeds 9.
bool CommandExecutor::compareNodeVersions(const QString &first, const QString &second)
{
    const QList<qint64> a = versionNumbers(first);
    const QList<qint64> b = versionNumbers(second);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Absent parts count as 0, so v20 and v20.0.0 are equal. Equal versions must answer false,
        // as the sort requires a strict ordering.
        const qint64 left = a.value(i, 0);
        const qint64 right = b.value(i, 0);
        if (left != right)
            return left > right;
    }
    return false;
}
