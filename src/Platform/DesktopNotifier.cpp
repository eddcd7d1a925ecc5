#include "Platform/DesktopNotifier.h"

#include "Platform/ProgramFolders.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QUrl>
#include <QVariantMap>

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent)
{
}

// The program's icon file, which shows whether or not the icon theme has
// it (a program run from its build tree is in none); else the theme's icon of
// the desktop entry's name.
QString DesktopNotifier::appIcon(const QString &desktopEntry) const
{
    const QString file = m_iconFile ? *m_iconFile : ProgramFolders::iconFilePath(desktopEntry);
    return file.isEmpty() ? desktopEntry : QUrl::fromLocalFile(file).toString();
}

void DesktopNotifier::post(const QString &title, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Q_EMIT failed(QStringLiteral("No session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // The desktop entry names the app to the notification service.
    const QString desktopEntry = QGuiApplication::desktopFileName();
    const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")},
                            {QStringLiteral("desktop-entry"), desktopEntry}};
    call << QStringLiteral("Zorvath") << uint(0) << appIcon(desktopEntry) << title << body << QStringList() << hints
         << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            Q_EMIT failed(reply.error().message());
        else
            Q_EMIT posted();
        finished->deleteLater();
    });
}
