#include "Features/Collab/ViewModels/CollabViewModel.h"

#include "Core/Command/AgentTurn.h"
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Collab/Commander/CommanderAgent.h"
#include "Features/Collab/Services/CollabLog.h"
#include "Features/Collab/Services/ProgressMonitor.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/TextBoundaries.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

constexpr int taskTitleCharacters = 20;
constexpr int runTimeoutMarginSeconds = 30;

// Path separators and colons become "-" and line feeds blanks, so the text
// stays one plain component of a folder name.
QString folderNamePart(QString text)
{
    return text.replace(u'/', u'-').replace(u'\\', u'-').replace(u':', u'-').replace(u'\n', u' ');
}

bool isPlainFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(u'/')
           && !name.contains(u'\\');
}

} // namespace

CollabViewModel::CollabViewModel(CollabOperations operations, QObject *parent)
    : QObject(parent)
    , m_operations(std::move(operations))
    , m_config(CommanderConfig::load())
    , m_commanderPersona(CommanderAgent::loadPersona())
{
    m_sessionWriter.setMaxThreadCount(1);
    CommanderAgent::syncPersona(m_commanderPersona);
    loadSessionHistory();
}

void CollabViewModel::setSession(const std::optional<CollabSession> &session)
{
    m_session = session;
    sessionDidChange();
}

void CollabViewModel::sessionDidChange()
{
    persistSession();
    Q_EMIT sessionChanged();
}

void CollabViewModel::setIsRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    Q_EMIT isRunningChanged();
}

void CollabViewModel::setPhase(CollabPhase phase)
{
    if (m_phase != phase) {
        m_phase = phase;
        Q_EMIT phaseChanged();
    }
    if (m_session && m_session->phase != phase)
        updateSession([phase](CollabSession &session) { session.phase = phase; });
}

void CollabViewModel::setClarifyHistory(const QList<ClarifyEntry> &history)
{
    m_clarifyHistory = history;
    Q_EMIT clarifyHistoryChanged();
    updateSession([&history](CollabSession &session) { session.clarifyDialogue = history; });
}

void CollabViewModel::setConfig(const CommanderConfig &config)
{
    m_config = config;
    m_config.save();
    Q_EMIT configChanged();
}

int CollabViewModel::completedCount() const
{
    if (!m_session)
        return 0;
    return int(std::ranges::count_if(m_session->subtasks, [](const CollabSubTask &task) {
        return task.status.kind == CollabTaskStatus::Kind::completed;
    }));
}

QString CollabViewModel::progressText() const
{
    const qsizetype total = m_session ? m_session->subtasks.size() : 0;
    return QStringLiteral("%1/%2").arg(completedCount()).arg(total);
}

void CollabViewModel::persistSession()
{
    if (!m_session || !isPlainFolderName(m_session->id))
        return;
    // The folder now, so a new collaboration's id never takes it meanwhile;
    // a large plan with its results takes longer to encode and write than a frame.
    const QString folder = collabDirPath(m_session->id);
    QDir().mkpath(folder);
    (void)QtConcurrent::run(&m_sessionWriter, [path = QDir(folder).filePath(QStringLiteral("session.json")),
                                               session = *m_session] {
        (void)AtomicJsonFile::writeBytes(path, session.encoded());
    });
}

void CollabViewModel::waitForSessionWrites()
{
    m_sessionWriter.waitForDone();
}

void CollabViewModel::loadSessionHistory()
{
    waitForSessionWrites();
    const QDir workspace(commanderWorkspacePath());
    QList<CollabSession> history;
    QList<UnreadableSessionFile> unreadable;
    for (const QString &name : workspace.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!name.startsWith(collabFolderPrefix) || (m_session && name == m_session->id))
            continue;
        const QString fileName = name + QStringLiteral("/session.json");
        QFile file(workspace.filePath(fileName));
        // A folder whose first write is still to come has no file yet.
        if (!file.exists())
            continue;
        const bool opened = file.open(QIODevice::ReadOnly);
        const auto session = opened ? CollabSession::decode(file.readAll())
                                    : std::expected<CollabSession, QString>(std::unexpected(file.errorString()));
        if (!session) {
            collabPhaseLog().warning(QStringLiteral("session_history_unreadable"),
                                 {{QStringLiteral("file"), fileName}, {QStringLiteral("error"), session.error()}});
            unreadable.append({fileName, session.error()});
            continue;
        }
        if (m_session && session->id == m_session->id)
            continue;
        history.append(*session);
    }
    std::ranges::stable_sort(history, [](const CollabSession &a, const CollabSession &b) {
        return a.createdAt > b.createdAt;
    });
    m_sessionHistory = history;
    m_unreadableSessions = unreadable;
    Q_EMIT sessionHistoryChanged();
}

void CollabViewModel::switchToSession(const CollabSession &session)
{
    ++m_generation;
    setSession(session);
    setPhase(session.phase);
    setIsRunning(false);
    m_clarifyHistory = session.clarifyDialogue;
    qint64 highest = -1;
    for (const ClarifyEntry &entry : std::as_const(m_clarifyHistory))
        highest = std::max(highest, entry.id);
    m_clarifyHistoryNextId = highest + 1;
    Q_EMIT clarifyHistoryChanged();
    m_taskProgress.clear();
    Q_EMIT taskProgressChanged();
    // The old collaboration's turns may still be running: their folders are no
    // longer watched.
    delete m_progressMonitor;
    m_researchStages.clear();
    m_decomposeStages.clear();
    Q_EMIT stagesChanged();
    m_recruitEntries.clear();
    Q_EMIT recruitEntriesChanged();
    loadSessionHistory();
}

void CollabViewModel::ensureCommanderAgent()
{
    CommanderAgent::ensure(m_commanderPersona);
    if (m_operations.loadAvailableAgents)
        m_operations.loadAvailableAgents();
}

QCoro::Task<std::optional<QString>> CollabViewModel::runAgentCommand(QString agentId, QString sessionId, QString message,
                                                                      std::optional<QString> workingDirectory,
                                                                      std::optional<QString> channel,
                                                                      std::optional<int> timeoutOverride)
{
    const int coreTimeout = timeoutOverride.value_or(m_config.agentTimeout);
    AgentTurnRequest request{
        .agentId = agentId,
        .sessionId = sessionId,
        .message = message,
        .workingDirectory = workingDirectory,
        .channel = channel,
        .coreTimeoutSeconds = coreTimeout,
        .runTimeoutSeconds = double(coreTimeout + runTimeoutMarginSeconds),
        .promptFilePrefix = promptFilePrefix,
    };
    co_return co_await AgentTurn::run(std::move(request), m_operations.runCommand);
}

void CollabViewModel::postCommanderMessage(const QString &text)
{
    if (!m_operations.appendCommanderMessage)
        return;
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessage::ChatRole::assistant;
    message.content = text;
    message.agentId = QString::fromLatin1(CommanderAgent::agentId);
    message.taskStatus = ChatMessage::TaskStatus::completed;
    message.timestamp = QDateTime::currentDateTime();
    m_operations.appendCommanderMessage(message);
}

QString CollabViewModel::commanderWorkspacePath()
{
    return CommanderAgent::workspacePath();
}

QString CollabViewModel::collabDirPath(const QString &sessionId)
{
    return QDir(commanderWorkspacePath()).filePath(sessionId);
}

QString CollabViewModel::taskDirName(const CollabSubTask &task)
{
    const QString title = leadingCharacters(folderNamePart(task.title).trimmed(), taskTitleCharacters);
    return QStringLiteral("task-%1-%2-%3").arg(task.id).arg(title, folderNamePart(task.runnerName()));
}

bool CollabViewModel::isUsableFolderName(const QString &name)
{
    return isPlainFolderName(name);
}

std::optional<QString> CollabViewModel::taskFolderPath(const QString &sessionId, const CollabSubTask &task)
{
    const QString name = taskDirName(task);
    if (!isPlainFolderName(sessionId) || !isPlainFolderName(name))
        return std::nullopt;
    return QDir(collabDirPath(sessionId)).filePath(name);
}

std::optional<QString> CollabViewModel::taskDirPath(qint64 taskId) const
{
    if (!m_session)
        return std::nullopt;
    const CollabSubTask *task = m_session->subtask(taskId);
    if (!task)
        return std::nullopt;
    return taskFolderPath(m_session->id, *task);
}

std::optional<ChatSubmissionRules::CollabSnapshot> CollabViewModel::routingSnapshot() const
{
    if (!m_session)
        return std::nullopt;
    return ChatSubmissionRules::CollabSnapshot{CollabPhases::rawValue(m_phase), m_isRunning};
}
