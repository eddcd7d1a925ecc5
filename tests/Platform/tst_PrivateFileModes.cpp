#include "Core/Auth/AuthSecretStore.h"
#include "Core/Auth/DeviceAuthTokenStore.h"
#include "Core/Auth/DeviceIdentity.h"
#include "Core/Auth/FileSecretStore.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Shared/Models/AppSettingsManager.h"
#include "TestHome.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <sys/stat.h>

namespace {

int unixMode(const QString &path)
{
    struct stat info{};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Everything the app writes on a first run, each able to come first.
const QList<std::pair<const char *, std::function<void()>>> &firstRunWriters()
{
    static const QList<std::pair<const char *, std::function<void()>>> writers{
        {"device identity", [] { DeviceIdentityStore::loadOrCreate(); }},
        {"device token", [] { DeviceAuthTokenStore().saveToken(QStringLiteral("dev"), QStringLiteral("operator"), QStringLiteral("t"), {}); }},
        {"secret file", [] {
             FileSecretStore(QLatin1String(AuthSecretStore::service), FileSecretStore::defaultPath())
                 .save(QStringLiteral("access_token"), QStringLiteral("at"));
         }},
        {"app state", [] { AppSettingsManager::updateAppState(QStringLiteral("custom"), std::nullopt); }},
        {"in-flight runs", [] { InFlightRunStore().write({}); }},
    };
    return writers;
}

const QList<std::pair<const char *, int>> expectedModes{
    {".orvane", 0700},
    {".orvane/identity", 0700},
    {".orvane/identity/device.json", 0600},
    {".orvane/identity/device-auth.json", 0600},
    {".orvane/quorvex-app-state.json", 0600},
    {".local", 0700},
    {".local/share", 0700},
    {".local/share/Zorvath", 0700},
    {".local/share/Zorvath/secrets.json", 0600},
    {".local/share/Zorvath/chat-sessions", 0700},
    {".local/share/Zorvath/chat-sessions/in-flight-runs.json", 0600},
};

} // namespace

class tst_PrivateFileModes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstRunInAnEmptyHomeIsPrivate_data()
    {
        QTest::addColumn<int>("first");
        for (int i = 0; i < firstRunWriters().size(); ++i)
            QTest::newRow(firstRunWriters().at(i).first) << i;
    }

    void firstRunInAnEmptyHomeIsPrivate()
    {
        QFETCH(int, first);
        TestHome home;
        const mode_t previous = ::umask(022);
        const auto &writers = firstRunWriters();
        for (int i = 0; i < writers.size(); ++i)
            writers.at((first + i) % writers.size()).second();
        ::umask(previous);

        for (const auto &[path, mode] : expectedModes) {
            const int actual = unixMode(home.filePath(QString::fromLatin1(path)));
            QVERIFY2(actual == mode, qPrintable(QStringLiteral("%1 is %2, not %3").arg(QLatin1String(path)).arg(actual, 0, 8).arg(mode, 0, 8)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_PrivateFileModes)
#include "tst_PrivateFileModes.moc"
