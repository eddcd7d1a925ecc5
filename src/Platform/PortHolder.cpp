/*
 * Finds who listens on a TCP port by following the kernel's tables under /proc. ofListeningPort()
 * takes the user id and socket inode from the matching table line, searches the processes'
 * descriptor links for that inode, then reads the environment of the process found. When no
 * process is found, pid and environment stay empty and the user is still reported.
 */
#include "PortHolder.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr QLatin1StringView listenState("0A");

struct Listener
{
    uid_t uid = 0;
    QByteArray inode;
};

// The listening socket on `port` in one table, each line
// "sl local_address rem_address st … uid timeout inode …".
std::optional<Listener> listenerIn(const QString &table, int port)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    file.readLine(); // the header
    while (!file.atEnd()) {
        // After simplified() one blank separates the columns: 1 is the local address, 3 the state,
        // 7 the uid and 9 the inode, hence the ten fields required below.
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 10 || fields.at(3) != listenState)
            continue;
        const QByteArray &local = fields.at(1);
        bool ok = false;
        // The port is the hexadecimal part after the last colon: 0100007F:1F90 gives 1F90, which
        // is 8080.
        const int localPort = local.mid(local.lastIndexOf(':') + 1).toInt(&ok, 16);
        const uint uid = fields.at(7).toUInt();
        if (ok && localPort == port)
            return Listener{uid_t(uid), fields.at(9)};
    }
    return std::nullopt;
}

QString userNameOf(uid_t uid)
{
    passwd entry{};
    passwd *found = nullptr;
    char buffer[4096];
    // A uid without an account returns 0 but leaves found null, so both are checked; the number
    // then stands in for the name.
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QByteArray linkText(const QString &path)
{
    char target[256];
    // readlink adds no terminating NUL, so the returned length has to bound the text.
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return size > 0 ? QByteArray(target, size) : QByteArray();
}

bool holdsSocket(const QDir &proc, const QString &pid, const QByteArray &target)
{
    const QDir descriptors(proc.filePath(pid + QStringLiteral("/fd")));
    // QDir counts sockets as System entries and would not list them without that filter.
    for (const QString &fd : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (linkText(descriptors.filePath(fd)) == target)
            return true;
    }
    return false;
}

// The process holding the socket, among those whose descriptors this user
// may list; the likely one is looked at first.
std::optional<qint64> processOf(const QByteArray &inode, std::optional<qint64> likelyPid)
{
    const QByteArray target = "socket:[" + inode + "]";
    const QDir proc(QStringLiteral("/proc"));
    // The likely pid must hold the socket too, so a stale one only leads on to the full scan.
    if (likelyPid && holdsSocket(proc, QString::number(*likelyPid), target))
        return likelyPid;
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && holdsSocket(proc, entry, target))
            return pid;
    }
    return std::nullopt;
}

std::optional<QByteArray> environmentOf(std::optional<qint64> pid)
{
    if (!pid)
        return std::nullopt;
    QFile file(QStringLiteral("/proc/%1/environ").arg(*pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

bool PortHolder::isThisUser() const
{
    return uid == geteuid();
}

std::optional<QString> PortHolder::environmentValue(QByteArrayView name) const
{
    if (!environment)
        return std::nullopt;
    for (const QByteArray &entry : environment->split('\0')) {
        // The size test keeps at() in range, and the = test rejects longer names: PATH matches
        // PATH=/bin but not PATHS=/bin. An entry PATH= gives an empty string, not nothing.
        if (entry.size() > name.size() && entry.startsWith(name) && entry.at(name.size()) == '=')
            return QString::fromLocal8Bit(entry.sliced(name.size() + 1));
    }
    return std::nullopt;
}

QString PortHolder::description() const
{
    return pid ? QStringLiteral("%1, pid %2").arg(userName).arg(*pid) : userName;
}

std::optional<PortHolder> PortHolder::ofListeningPort(int port, std::optional<qint64> likelyPid)
{
    std::optional<Listener> listener = listenerIn(QStringLiteral("/proc/net/tcp"), port);
    if (!listener)
        listener = listenerIn(QStringLiteral("/proc/net/tcp6"), port);
    if (!listener)
        return std::nullopt;
    const std::optional<qint64> pid = processOf(listener->inode, likelyPid);
    return PortHolder{listener->uid, userNameOf(listener->uid), pid, environmentOf(pid)};
}
