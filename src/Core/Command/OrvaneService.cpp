/*
 * Runs shell lines for the gateway controller and stores the state that its pages bind to. A
 * command line passes from runCommand to runCommandDetailed, which swaps a leading orvane word for
 * the path found by getOrvanePath, then to runShell and on to a login shell with the enriched
 * PATH. The quiet variant enters at runShell and skips the swap, which lets getOrvanePath use it
 * for its own lookup. Code that resumes after a wait checks a QPointer before touching members,
 * since the service may be destroyed meanwhile.
 */
#include "OrvaneService.h"

#include "CommandExecutor.h"
#include "CoreCliHelpers.h"
#include "LoginShell.h"
#include "LoopbackPort.h"
#include "ProcessRunner.h"

#include "Platform/HomeDirectory.h"
#include "Platform/ProgramFolders.h"
#include "Platform/ShellQuote.h"
#include "Platform/StrictUtf8.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>

#include <algorithm>

namespace {

// Bytes that strictUtf8 turns down give nothing, while output made of blanks alone gives an empty
// string, so callers can tell the two apart.
std::optional<QString> trimmedUtf8(const QByteArray &bytes)
{
    const std::optional<QString> text = strictUtf8(bytes);
    return text ? std::optional(text->trimmed()) : std::nullopt;
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

QString OrvaneService::initialDashboardURL()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(defaultPort);
}

OrvaneService::OrvaneService(CommandExecutor *commandExecutor, QObject *parent)
    : QObject(parent)
    , m_dashboardURL(initialDashboardURL())
    , m_commandExecutor(commandExecutor)
{
    // An empty function makes setPortProbe install the loopback connection, so the probe is
    // callable from construction on.
    setPortProbe({});
}

void OrvaneService::setPortProbe(PortProbe probe)
{
    // Connecting tells whether anything listens, without a login shell and a scan of every process.
    m_portProbe = probe ? std::move(probe) : PortProbe([](int port) { return LoopbackPort::isListening(port); });
}

void OrvaneService::setPort(int port)
{
    // The setters return early on an unchanged value, so bindings are not re-evaluated for
    // nothing. They store before they emit, because a slot that reads the property during the
    // signal must see the new value.
    if (m_port == port)
        return;
    m_port = port;
    Q_EMIT portChanged();
}

void OrvaneService::setStatus(ServiceStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void OrvaneService::setUptime(double uptime)
{
    if (m_uptime == uptime)
        return;
    m_uptime = uptime;
    Q_EMIT uptimeChanged();
}

void OrvaneService::setVersion(const QString &version)
{
    if (m_version == version)
        return;
    m_version = version;
    Q_EMIT versionChanged();
}

void OrvaneService::setDashboardURL(const QString &url)
{
    if (m_dashboardURL == url)
        return;
    m_dashboardURL = url;
    Q_EMIT dashboardURLChanged();
}

void OrvaneService::setLastError(const std::optional<QString> &error)
{
    if (m_lastError == error)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void OrvaneService::setForeignGateway(const std::optional<PortHolder> &holder)
{
    if (m_foreignGateway == holder)
        return;
    m_foreignGateway = holder;
    Q_EMIT foreignGatewayChanged();
}

void OrvaneService::setTerminationGraces(std::chrono::milliseconds terminateGrace, std::chrono::milliseconds killGrace)
{
    m_terminateGrace = terminateGrace;
    m_killGrace = killGrace;
}

QCoro::Task<std::optional<QString>> OrvaneService::runCommand(const QString &command, double timeoutSeconds)
{
    const ShellResult result = co_await runCommandDetailed(command, timeoutSeconds);
    co_return result.output;
}

QCoro::Task<ShellResult> OrvaneService::runCommandDetailed(const QString &command, double timeoutSeconds)
{
    QPointer<OrvaneService> self(this);
    // The copy is taken before the first wait, because the caller's string is held by reference
    // and the line is still needed after the path lookup.
    QString line = command;
    if (cliWordPosition(line) >= 0) {
        const std::optional<QString> path = co_await getOrvanePath();
        if (!self)
            co_return ShellResult{};
        // Without a resolved path the bare word stays, and the shell looks it up through the
        // enriched PATH.
        if (path)
            line = rewriteCliWord(line, *path);
    }
    co_return co_await runShell(line, timeoutSeconds);
}

QCoro::Task<std::optional<QString>> OrvaneService::runShellQuietly(const QString &command, double timeoutSeconds)
{
    const ShellResult result = co_await runShell(command, timeoutSeconds);
    co_return result.output;
}

QCoro::Task<ShellResult> OrvaneService::runShell(const QString &command, double timeoutSeconds)
{
    // A runner that has been set gets the line as it is, without the login shell, the enriched
    // PATH or the termination graces.
    if (m_shellRunner)
        return m_shellRunner(command, timeoutSeconds);
    return runInLoginShell(command, timeoutSeconds);
}

QCoro::Task<ShellResult> OrvaneService::runInLoginShell(const QString &command, double timeoutSeconds)
{
    const QString enrichedPath = buildEnrichedPath();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), enrichedPath);

    ProcessRequest request;
    request.program = LoginShell::path();
    // The path is handed to LoginShell::withPath as well as put into the environment, because the
    // profile files that a login shell reads can set PATH anew.
    request.arguments = {QStringLiteral("-l"), QStringLiteral("-c"), LoginShell::withPath(command, enrichedPath)};
    request.environment = environment;
    // Seconds become whole milliseconds, so 0.5 gives 500, and a negative time-out is raised to 0.
    request.timeout = std::chrono::milliseconds(qint64(std::max(0.0, timeoutSeconds) * 1000));
    request.terminateGrace = m_terminateGrace;
    request.killGrace = m_killGrace;

    const ProcessOutcome outcome = co_await ProcessRunner::run(std::move(request));
    ShellResult result;
    if (!outcome.launched)
        co_return result;
    // Error output is not copied into the result, which is why lines whose messages matter end in
    // 2>&1.
    result.output = trimmedUtf8(outcome.standardOutput);
    result.exitStatus = outcome.exitStatus;
    result.timedOut = outcome.timedOut;
    co_return result;
}

// Walks the line once, tracking quotes and whether the next word would start a command. In "cd
// /tmp && orvane status" the word cd clears atCommandStart, the && sets it again, the blank leaves
// it set, and 11 is returned. "echo orvane x" gives -1, because there the word is an argument.
qsizetype OrvaneService::cliWordPosition(const QString &line)
{
    // The trailing blank is part of the match, so a longer name such as orvanectl does not match,
    // and neither does the word at the very end of the line.
    static const QLatin1String word("orvane ");
    bool inSingle = false;
    bool inDouble = false;
    bool atCommandStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        // Single quotes are handled before the backslash, since a shell takes a backslash inside
        // them literally.
        if (inSingle) {
            inSingle = c != QLatin1Char('\'');
            continue;
        }
        // Skipping the escaped character keeps \" from ending a double-quoted stretch. A backslash
        // at the end of the line just ends the loop.
        if (c == QLatin1Char('\\')) {
            ++i;
            atCommandStart = false;
            continue;
        }
        if (inDouble) {
            inDouble = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        // The two bars of || pass through here one after the other, so that operator needs no case
        // of its own.
        if (c == QLatin1Char(';') || c == QLatin1Char('|') || c == QLatin1Char('\n')) {
            atCommandStart = true;
            continue;
        }
        // Both characters must be there: the single & in 2>&1 does not start a command.
        if (c == QLatin1Char('&') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('&')) {
            ++i;
            atCommandStart = true;
            continue;
        }
        if (atCommandStart && QStringView(line).mid(i).startsWith(word)
            && (i == 0 || !isWordCharacter(line.at(i - 1))))
            return i;
        atCommandStart = false;
        if (c == QLatin1Char('\''))
            inSingle = true;
        else if (c == QLatin1Char('"'))
            inDouble = true;
    }
    return -1;
}

QString OrvaneService::rewriteCliWord(const QString &line, const QString &cliPath)
{
    const qsizetype position = cliWordPosition(line);
    if (position < 0)
        return line;
    QString rewritten = line;
    // The 6 covers the letters of orvane without the blank, which stays to separate the path from
    // the arguments. One occurrence is replaced, so in "orvane a && orvane b" the second word
    // remains bare.
    rewritten.replace(position, 6, shellQuote(cliPath));
    return rewritten;
}

// Tries the cached path, the preferred locations, the login shell's which and the fallback list,
// in that order. A hit is cached and not checked again on later calls, while a miss is not cached,
// so the next call searches afresh.
QCoro::Task<std::optional<QString>> OrvaneService::getOrvanePath()
{
    if (m_resolvedOrvanePath) {
        // A copy: g++ 12 moves from a member named in co_return.
        const std::optional<QString> cached = m_resolvedOrvanePath;
        co_return cached;
    }
    QPointer<OrvaneService> self(this);
    const QString home = HomeDirectory::path();
    if (const auto preferred = CoreCliHelpers::preferredOrvaneInvocationPath(home)) {
        m_resolvedOrvanePath = preferred;
        co_return preferred;
    }

    const std::optional<QString> which = co_await runShellQuietly(QStringLiteral("which orvane 2>/dev/null"), 15);
    if (!self)
        co_return std::nullopt;
    // A login shell can print other text or name an alias instead of a file, so the answer counts
    // if it is an absolute path to an executable.
    if (which && which->startsWith(QLatin1Char('/')) && CoreCliHelpers::isExecutableFile(*which)) {
        m_resolvedOrvanePath = which;
        co_return which;
    }

    for (const QString &candidate : CommandExecutor::fallbackCommandPaths(home, QStringLiteral("orvane"))) {
        if (CoreCliHelpers::isExecutableFile(candidate)) {
            m_resolvedOrvanePath = candidate;
            co_return candidate;
        }
    }
    co_return std::nullopt;
}

QString OrvaneService::buildEnrichedPath()
{
    const QString home = HomeDirectory::path();
    // Order is precedence here: the shell takes the first folder that has the program.
    QStringList folders{
        home + QStringLiteral("/.orvane/node/bin"),
        home + QStringLiteral("/.npm-global/bin"),
        QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/opt/homebrew/opt/node/bin"),
        QStringLiteral("/usr/local/bin"),
        home + QStringLiteral("/.volta/bin"),
        home + QStringLiteral("/.bun/bin"),
        home + QStringLiteral("/Library/pnpm"),
        home + QStringLiteral("/.local/bin"),
    };

    const QString nvmVersions = home + QStringLiteral("/.nvm/versions/node");
    QStringList versions = QDir(nvmVersions).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    versions.removeIf([](const QString &entry) { return !entry.startsWith(QLatin1Char('v')); });
    std::stable_sort(versions.begin(), versions.end(), CommandExecutor::compareNodeVersions);
    // The first version in compareNodeVersions order goes ahead of the folders above. A missing
    // nvm folder leaves the list empty and adds nothing.
    if (!versions.isEmpty())
        folders.prepend(nvmVersions + QLatin1Char('/') + versions.constFirst() + QStringLiteral("/bin"));

    const QString fnm = home + QStringLiteral("/Library/Application Support/fnm/aliases/default/bin");
    if (QFileInfo::exists(fnm))
        folders.append(fnm);

    QString currentPath = qEnvironmentVariable("PATH");
    if (!qEnvironmentVariableIsSet("PATH"))
        currentPath = QStringLiteral("/usr/bin:/bin");
    const QStringList currentFolders = currentPath.split(QLatin1Char(':'));
    const QSet<QString> present(currentFolders.cbegin(), currentFolders.cend());

    QStringList result;
    for (const QString &folder : std::as_const(folders)) {
        // A folder already in PATH is not moved forward. With PATH=/usr/local/bin:/usr/bin,
        // /usr/local/bin is left out of the added part and keeps its place behind it.
        if (!present.contains(folder) && !result.contains(folder))
            result.append(folder);
    }
    result.append(currentPath);
    // The service manager stands in for the platform's own.
    const QString launchctlFolder = ProgramFolders::launchctlDirectory();
    if (!present.contains(launchctlFolder))
        result.append(launchctlFolder);
    return result.join(QLatin1Char(':'));
}
