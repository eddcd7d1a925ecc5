#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// Who holds a TCP port of this machine, from the kernel's socket tables
// (/proc/net/tcp and tcp6): the listening socket's user, and its process
// when that process is this user's and so can be seen.
struct PortHolder
{
    uid_t uid = 0;
    QString userName;
    std::optional<qint64> pid;

    bool isThisUser() const;
    // "bob", or "alice, pid 4242".
    QString description() const;

    // Nothing when no socket listens on the port or the tables cannot be read.
    // Scans files: call it off the main thread.
    static std::optional<PortHolder> ofListeningPort(int port);

    bool operator==(const PortHolder &) const = default;
};
