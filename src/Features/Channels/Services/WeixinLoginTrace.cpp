/*
 * Appends timestamped lines to a log file opened through a raw descriptor, so that the link check
 * and the permissions are settled before QFile takes the descriptor over.
 */
#include "Features/Channels/Services/WeixinLoginTrace.h"

#include "Platform/PrivateFiles.h"

#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<WeixinLoginTrace> WeixinLoginTrace::create(const QString &path)
{
    if (!PrivateFiles::ensureFolder(QFileInfo(path).absolutePath()))
        return nullptr;
    // The mode given here applies only to a newly created file; truncating an existing one keeps
    // its old mode.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return nullptr;
    // A file left by an earlier version may have been readable by others.
    ::fchmod(descriptor, 0600);
    return std::unique_ptr<WeixinLoginTrace>(new WeixinLoginTrace(descriptor));
}

WeixinLoginTrace::WeixinLoginTrace(int descriptor)
{
    // Unbuffered, so a written line does not wait in this process for a flush. AutoCloseHandle
    // makes m_file the owner of the descriptor.
    m_file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
}

void WeixinLoginTrace::write(const QString &message)
{
    const QString time = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_file.write(QStringLiteral("[%1 +0000] %2\n").arg(time, message).toUtf8());
}
