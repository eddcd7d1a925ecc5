#include "Platform/DesktopNotifier.h"

#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A notification service on the test's own bus that records the notices it gets.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QString appName;
    QString appIcon;
    QString summary;
    QVariantMap hints;

public Q_SLOTS:
    uint Notify(const QString &name, uint, const QString &icon, const QString &title, const QString &,
                const QStringList &, const QVariantMap &notificationHints, int)
    {
        appName = name;
        appIcon = icon;
        summary = title;
        hints = notificationHints;
        return 7;
    }
};

} // namespace

// A notice names the app's desktop entry, which gives the notification
// service the app's name, and carries the app's icon: its file where the
// program has one, else the icon the theme has under the entry's name.
class tst_DesktopNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aNoticeCarriesTheDesktopEntryAndItsIcon()
    {
        if (PrivateSessionBus::daemonPath().isEmpty())
            QSKIP("dbus-daemon is missing");
        const QTemporaryDir folder;
        const QString iconFile = folder.filePath(u"com.example.Notified.png"_s);
        const PrivateSessionBus bus;
        const QString address = bus.address();
        QVERIFY(!address.isEmpty());
        // The notifier speaks on the session bus: this test's own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        {
            QDBusConnection service = QDBusConnection::connectToBus(address, u"notifications"_s);
            FakeNotifications notifications;
            QVERIFY(service.registerObject(u"/org/freedesktop/Notifications"_s, &notifications,
                                           QDBusConnection::ExportAllSlots));
            QVERIFY(service.registerService(u"org.freedesktop.Notifications"_s));
            QGuiApplication::setDesktopFileName(u"com.example.Notified"_s);

            // The program's icon file, and without one the theme's icon of the entry's name.
            const QList<std::pair<QString, QString>> cases{{iconFile, QUrl::fromLocalFile(iconFile).toString()},
                                                           {QString(), u"com.example.Notified"_s}};
            for (const auto &[file, icon] : cases) {
                DesktopNotifier notifier;
                notifier.setIconFile(file);
                QSignalSpy posted(&notifier, &DesktopNotifier::posted);
                notifier.post(u"Budget reached"_s, u"Spent 10 of 10"_s);
                QTRY_COMPARE(posted.size(), 1);
                QCOMPARE(notifications.summary, u"Budget reached"_s);
                QCOMPARE(notifications.appName, u"Zorvath"_s);
                QCOMPARE(notifications.appIcon, icon);
                QCOMPARE(notifications.hints.value(u"desktop-entry"_s).toString(), u"com.example.Notified"_s);
            }
        }
        QDBusConnection::disconnectFromBus(u"notifications"_s);
    }
};

QTEST_GUILESS_MAIN(tst_DesktopNotifier)
#include "tst_DesktopNotifier.moc"
