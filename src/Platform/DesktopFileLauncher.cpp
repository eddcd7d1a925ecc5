/*
 * Passes URLs to QDesktopServices and asks the session bus's file manager to select files.
 * showItems blocks its caller until a reply, an error or the timeout.
 */
#include "Platform/DesktopFileLauncher.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QStringList>

namespace {

// A file manager that is there answers at once; one that hangs must not
// hold the window for long.
constexpr int showItemsTimeoutMs = 2000;

} // namespace

DesktopFileLauncher::DesktopFileLauncher(const QDBusConnection &bus)
    : m_bus(bus)
{
}

bool DesktopFileLauncher::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool DesktopFileLauncher::showItems(const QList<QUrl> &files)
{
    if (!m_bus.isConnected() || files.isEmpty())
        return false;
    QStringList uris;
    // The interface takes encoded URIs, so a blank in a file name travels as %20.
    for (const QUrl &file : files)
        uris << QString::fromUtf8(file.toEncoded());
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    // A missing file manager and a timeout both come back as an error message, so either gives
    // false and the caller can fall back.
    return m_bus.call(call, QDBus::Block, showItemsTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
