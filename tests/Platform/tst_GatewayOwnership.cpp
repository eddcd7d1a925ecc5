/*
 * Checks how GatewayOwnership::of judges the holder of a listening port and how
 * PortHolder::ofListeningPort finds that holder. The table test builds a PortHolder by hand from a
 * user, a process id and an environment block, so verdicts about foreign users and homes need no
 * second user or process. Its rows name homes by placeholder, because the temporary directories
 * exist only while a row runs. The last test takes the other way and reads a real listener of this
 * process.
 */
#include "Platform/GatewayOwnership.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

Q_DECLARE_METATYPE(GatewayOwnership::Verdict)

namespace {

// A process of someone's that is not this test.
constexpr qint64 otherPid = 999999;

// Puts a NUL after each entry, the last one included, as Linux lays out /proc/PID/environ: "A=1"
// and "B=2" become "A=1", NUL, "B=2", NUL. An empty list gives an empty block, which is still a
// readable environment.
QByteArray environmentOf(const QStringList &entries)
{
    QByteArray block;
    for (const QString &entry : entries)
        block += entry.toLocal8Bit() + '\0';
    return block;
}

} // namespace

class tst_GatewayOwnership : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A listener is ours only when it is this user's and its process runs the
    // core of this home; anything that cannot be read is not ours.
    void theListenerIsOursOnlyForThisUserAndThisHome_data()
    {
        QTest::addColumn<bool>("otherUser");
        QTest::addColumn<QString>("pid"); // "other", "this", or "" for none seen
        QTest::addColumn<QStringList>("environment"); // HOMEDIR and OTHERDIR stand for the two homes
        // When false, the holder's environment stays nullopt and the list in the row is ignored.
        QTest::addColumn<bool>("environmentReadable");
        QTest::addColumn<GatewayOwnership::Verdict>("verdict");

        using V = GatewayOwnership::Verdict;
        const QStringList ourHome{"PATH=/usr/bin", "HOME=HOMEDIR"};
        QTest::newRow("our user, our home") << false << "other" << ourHome << true << V::ours;
        // The link is another path text for the same directory, so comparing the texts alone would
        // give anotherHome here.
        QTest::newRow("our home through a link") << false << "other" << QStringList{"HOME=LINKDIR"} << true << V::ours;
        QTest::newRow("our home, our config path")
            << false << "other" << QStringList{"HOME=HOMEDIR", "ORVANE_CONFIG_PATH=HOMEDIR/.orvane/orvane.json"} << true << V::ours;
        // An empty value counts as not set, which leaves HOME to decide.
        QTest::newRow("our home, an empty config path")
            << false << "other" << QStringList{"HOME=HOMEDIR", "ORVANE_CONFIG_PATH="} << true << V::ours;
        QTest::newRow("another HOME") << false << "other" << QStringList{"HOME=OTHERDIR"} << true << V::anotherHome;
        // Expands to the home's path with an x appended, which a prefix comparison would take for
        // ours.
        QTest::newRow("a HOME that only starts like ours") << false << "other" << QStringList{"HOME=HOMEDIRx"} << true << V::anotherHome;
        QTest::newRow("config path of another home")
            << false << "other" << QStringList{"HOME=HOMEDIR", "ORVANE_CONFIG_PATH=OTHERDIR/.orvane/orvane.json"} << true
            << V::anotherHome;
        QTest::newRow("our config path, another HOME keeps the devices")
            << false << "other" << QStringList{"HOME=OTHERDIR", "ORVANE_CONFIG_PATH=HOMEDIR/.orvane/orvane.json"} << true
            << V::anotherHome;
        // The path hangs on a working directory that the environment does not tell, so it is not
        // matched to this home although HOME is.
        QTest::newRow("a relative config path")
            << false << "other" << QStringList{"HOME=HOMEDIR", "ORVANE_CONFIG_PATH=.orvane/orvane.json"} << true << V::anotherHome;
        QTest::newRow("no HOME") << false << "other" << QStringList{"PATH=/usr/bin"} << true << V::anotherHome;
        // A foreign user settles the verdict without process or environment; the same gaps under
        // our own user give unknown.
        QTest::newRow("another user, though its HOME is ours") << true << "" << ourHome << false << V::anotherUser;
        QTest::newRow("another user, its process seen") << true << "other" << ourHome << true << V::anotherUser;
        QTest::newRow("environment not readable") << false << "other" << QStringList() << false << V::unknown;
        QTest::newRow("no process seen") << false << "" << QStringList() << false << V::unknown;
        // Our own pid is enough: the environment stays unset and the verdict is still ours.
        QTest::newRow("this very process") << false << "this" << QStringList() << false << V::ours;
    }

    void theListenerIsOursOnlyForThisUserAndThisHome()
    {
        QFETCH(bool, otherUser);
        QFETCH(QString, pid);
        QFETCH(QStringList, environment);
        QFETCH(bool, environmentReadable);
        QFETCH(GatewayOwnership::Verdict, verdict);
        TestHome home;
        QTemporaryDir other;
        QTemporaryDir links;
        const QString link = links.filePath("home");
        QVERIFY(QFile::link(home.path(), link));
        // Replaces inside the strings, so a placeholder may be part of a longer value such as
        // HOMEDIR/.orvane/orvane.json.
        environment.replaceInStrings("HOMEDIR", home.path()).replaceInStrings("OTHERDIR", other.path()).replaceInStrings("LINKDIR", link);

        // Adding 1 gives a user id that is surely not ours. Process and environment start as not
        // known and are filled in only where the row asks for it.
        PortHolder holder{otherUser ? ::geteuid() + 1 : ::geteuid(), QStringLiteral("someone"), std::nullopt, std::nullopt};
        if (pid == "other")
            holder.pid = otherPid;
        else if (pid == "this")
            holder.pid = qint64(::getpid());
        if (environmentReadable)
            holder.environment = environmentOf(environment);
        QCOMPARE(GatewayOwnership::of(holder), verdict);
    }

    void nobodyOnThePortIsNotOurs()
    {
        QCOMPARE(GatewayOwnership::of(std::nullopt), GatewayOwnership::Verdict::unknown);
    }

    // The kernel's tables name this process as the holder of its own listener,
    // with the environment it started with.
    void theKernelNamesTheListenersProcessAndEnvironment()
    {
        // Port 0 lets the system pick a free port, so the real number is known only after listen.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        const std::optional<PortHolder> holder = PortHolder::ofListeningPort(server.serverPort());
        QVERIFY(holder);
        QCOMPARE(holder->uid, ::geteuid());
        QCOMPARE(holder->pid, std::optional(qint64(::getpid())));
        // The environment is tested before a value is asked of it. The test itself must be started
        // with PATH set.
        QVERIFY(holder->environment && holder->environmentValue("PATH"));
    }
};

QTEST_GUILESS_MAIN(tst_GatewayOwnership)
#include "tst_GatewayOwnership.moc"
