#include "App/SingleAppInstance.h"

#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWindow>

#include <algorithm>

namespace {

constexpr QByteArrayView activateRequest = "activate";
constexpr QByteArrayView acceptedAnswer = "ok";
// Longer than any request of ours: a peer that sends more is not one of us.
constexpr qint64 longestRequest = 64;
// A start that finds the lock taken retries this often while the holder
// gets its socket up.
constexpr qint64 retryPauseMs = 50;

const PhaseLog &log()
{
    static const PhaseLog instance("App");
    return instance;
}

QString lockFilePath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("zorvath.lock"));
}

// Only this user may reach the socket: it lives in the user's own runtime
// folder when the session has one, and the socket itself is owner-only.
QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime).isDir() ? runtime : QString();
}

bool readLine(QLocalSocket &socket, QDeadlineTimer deadline)
{
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

} // namespace

SingleAppInstance::SingleAppInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent), m_dataFolder(dataFolder), m_lock(lockFilePath(dataFolder))
{
}

SingleAppInstance::~SingleAppInstance() = default;

QString SingleAppInstance::serverName(const QString &dataFolder)
{
    const QFileInfo folder(dataFolder);
    const QString canonical = folder.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical;
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("zorvath-") + QString::fromLatin1(digest);
    const QString folderOfSocket = socketFolder();
    return folderOfSocket.isEmpty() ? name : QDir(folderOfSocket).filePath(name);
}

std::expected<SingleAppInstance::Role, QString> SingleAppInstance::claim(std::chrono::milliseconds answerWait)
{
    if (const std::expected<void, QString> folder = PrivateFiles::ensureFolder(m_dataFolder); !folder) {
        log().warning(QStringLiteral("instance_lock_unavailable"), {{QStringLiteral("reason"), folder.error()}});
        return Role::First;
    }
    const QDeadlineTimer deadline(answerWait);
    for (;;) {
        // The lock is also held by the kernel for as long as its holder
        // runs, so a holder that died leaves a lock the next start takes.
        if (m_lock.tryLock(0)) {
            listen();
            return Role::First;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            log().warning(QStringLiteral("instance_lock_unavailable"),
                          {{QStringLiteral("path"), m_lock.fileName()}, {QStringLiteral("error"), QString::number(int(m_lock.error()))}});
            return Role::First;
        }
        if (askRunningAppToActivate(deadline))
            return Role::HandedOver;
        if (deadline.hasExpired())
            return std::unexpected(
                QStringLiteral("Zorvath is already running for this home (its lock is %1) but does not answer. "
                               "Close that window or end its process, then start Zorvath again.")
                    .arg(m_lock.fileName()));
        QThread::msleep(static_cast<unsigned long>(std::min(retryPauseMs, deadline.remainingTime())));
    }
}

bool SingleAppInstance::askRunningAppToActivate(QDeadlineTimer deadline) const
{
    QLocalSocket socket;
    socket.connectToServer(serverName(m_dataFolder));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    socket.write(activateRequest.toByteArray() + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())) || !readLine(socket, deadline))
        return false;
    return socket.readLine(longestRequest).trimmed() == acceptedAnswer;
}

void SingleAppInstance::showOnRequest(QWindow &window)
{
    connect(this, &SingleAppInstance::activationRequested, &window, [&window] {
        // Restoring keeps a maximised window maximised.
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.requestActivate();
    });
}

void SingleAppInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(m_dataFolder);
    // This start holds the lock, so a socket by that name is left over from
    // a holder that died.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        log().warning(QStringLiteral("instance_socket_failed"),
                      {{QStringLiteral("name"), name}, {QStringLiteral("reason"), m_server->errorString()}});
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(*socket); });
        }
    });
}

void SingleAppInstance::answer(QLocalSocket &socket)
{
    if (!socket.canReadLine() && socket.bytesAvailable() < longestRequest)
        return;
    const QByteArray request = socket.readLine(longestRequest).trimmed();
    if (request == activateRequest) {
        log().info(QStringLiteral("activation_requested"));
        Q_EMIT activationRequested();
        socket.write(acceptedAnswer.toByteArray() + '\n');
    }
    socket.disconnectFromServer();
}
