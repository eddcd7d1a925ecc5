#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// Who holds a TCP port of this machine, from the kernel's socket tables
// (/proc/net/tcp and tcp6): the listening socket's user, and its process
// and that process's environment when they can be seen (a process of
// another user hides both).
struct PortHolder
{
    uid_t uid = 0;
    QString userName;
    std::optional<qint64> pid;
    // The process's environment as the kernel keeps it (/proc/<pid>/environ):
    // NUL-separated NAME=value entries.
    std::optional<QByteArray> environment;

    bool isThisUser() const;
    // Nothing when the environment is unknown or lacks the variable.
    std::optional<QString> environmentValue(QByteArrayView name) const;
    // "bob", or "alice, pid 4242".
    QString description() const;

    // Nothing when no socket listens on the port or the tables cannot be read.
    // Scans files: call it off the main thread. `likelyPid`, the holder found
    // before, is looked at first to spare a scan of every process.
    static std::optional<PortHolder> ofListeningPort(int port, std::optional<qint64> likelyPid = std::nullopt);

    bool operator==(const PortHolder &) const = default;
};
