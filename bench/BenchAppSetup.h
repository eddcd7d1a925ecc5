#pragma once

// What the benches that start the app share: a setup check, the process's
// resident memory, and a private home with the stand-in core installed.

#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/FileSecretStore.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTcpServer>

#include <cstdio>
#include <cstdlib>

namespace BenchAppSetup {

inline void require(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "benchmark setup failed: %s\n", what);
        std::exit(1);
    }
}

// VmRSS of a process's status file under /proc.
inline double residentKilobytesIn(const QString &statusFile)
{
    QFile status(statusFile);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

inline double residentKilobytes()
{
    return residentKilobytesIn(QStringLiteral("/proc/self/status"));
}

inline int freeLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Into the current home: signed in or not, the stand-in core installed as a
// global npm package, no gateway.
inline void prepareAppHome(bool signedIn)
{
    if (signedIn) {
        FileSecretStore secrets(QString::fromLatin1(AuthSecretStore::service), FileSecretStore::defaultPath());
        secrets.save(QStringLiteral("access_token"), QStringLiteral("bench-access-token"));
        secrets.save(QStringLiteral("token_expires_at"),
                     QString::number(QDateTime::currentSecsSinceEpoch() + 10 * 365 * 24 * 3600));
        secrets.save(QStringLiteral("user_nickname"), QStringLiteral("Bench"));
    }
    const QString package = HomeDirectory::filePath(QStringLiteral(".npm-global/lib/node_modules/orvane"));
    const QString cli = HomeDirectory::filePath(QStringLiteral(".npm-global/bin/orvane"));
    require(QDir().mkpath(QFileInfo(package).path()) && QDir().mkpath(QFileInfo(cli).path()), "home folders");
    require(QFile::link(QStringLiteral(ZORVATH_SOURCE_DIR "/tools/orvane-core"), package)
                && QFile::link(QStringLiteral("../lib/node_modules/orvane/orvane.mjs"), cli),
            "core links");
    const QJsonObject config{{QStringLiteral("gateway"), QJsonObject{{QStringLiteral("mode"), QStringLiteral("local")},
                                                                      {QStringLiteral("port"), freeLoopbackPort()}}}};
    require(bool(AtomicJsonFile::write(HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json")), config,
                                       AtomicJsonFile::Mode::OwnerOnly)),
            "orvane.json");
}

} // namespace BenchAppSetup
