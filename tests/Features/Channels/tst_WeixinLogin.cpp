/*
 * Tests the Weixin login view model without running a real command. Each test builds a Harness,
 * whose injected operations hand the view model a ScriptedChild in place of a process, and then
 * plays that child's part through print and exit. The results are read back through the phase,
 * failure message, image and current child. The trace test adds a temporary home and reads the log
 * from disk. What follows an end is queued, so tests that end a child run the event loop before
 * checking the outcome.
 */
#include "Features/Channels/ViewModels/WeixinChannelViewModel.h"

#include "TestHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A login child the test plays: it hands out output and ends when told.
class ScriptedChild : public WeixinLoginChild
{
public:
    // Emits started before it returns, with the running flag already set, so a slot that asks
    // isRunning gets true.
    void start() override
    {
        m_running = true;
        Q_EMIT started(4242);
    }
    // Only counts the request. The child stays running until the test calls exit, which leaves
    // room to play output that arrives after a cancelled login.
    void terminate() override { ++terminateCount; }
    bool isRunning() const override { return m_running; }

    void print(const QByteArray &bytes) { Q_EMIT outputArrived(bytes); }
    void exit(int status)
    {
        m_running = false;
        Q_EMIT ended(status);
    }

    int terminateCount = 0;

private:
    bool m_running = false;
};

const QString codeLine = u"█▀▀▀▀▀█ ▄▀ ▀▄█ █▄▀▄ ▄ █▀▀▀▀▀█"_s;

QByteArray codeArt()
{
    return (u"Weixin login: scan the code below.\n\n"_s + QStringList(15, codeLine).join(u'\n') + u"\n\nWaiting...\n"_s)
        .toUtf8();
}

// The lambdas capture this, so a Harness must stay where it was built. login is declared last and
// therefore destroyed first, while the members the lambdas use still exist.
struct Harness
{
    explicit Harness(QString trace = {})
        : tracePath(std::move(trace))
    {
        WeixinLoginOperations operations;
        operations.enrichedPath = [] { return u"/test/bin"_s; };
        operations.makeChild = [this](const QString &line, const QString &pathValue) -> WeixinLoginChild * {
            lines.append(line + u" | PATH="_s + pathValue);
            // The harness never deletes the child; it watches it through a QPointer, which turns
            // null once the view model has disposed of it.
            auto *child = new ScriptedChild;
            children.append(child);
            return child;
        };
        operations.tracePath = [this] { return tracePath; };
        // With no delay the late read needs just a pass of the event loop, so the tests call
        // processEvents instead of sleeping.
        operations.lateReadDelayMilliseconds = 0;
        login = std::make_unique<WeixinChannelViewModel>(std::move(operations));
    }

    ScriptedChild &child() { return *children.last(); }

    QString tracePath;
    QStringList lines;
    QList<QPointer<ScriptedChild>> children;
    std::unique_ptr<WeixinChannelViewModel> login;
};

} // namespace

// The Weixin login over a scripted child: reading the code as it arrives,
// success, failure, and children whose login was cancelled or replaced.
class tst_WeixinLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCodeSplitAcrossReadsIsReadOnceWhole()
    {
        Harness h;
        h.login->loginWeixinChannel();
        QCOMPARE(h.lines, QStringList{u"orvane channels login --channel orvane-weixin 2>&1 | PATH=/test/bin"_s});
        QCOMPARE(h.login->loginPhase(), WeixinLoginPhase::WaitingScan);
        QVERIFY(!h.login->hasQrImage());

        // The cut falls inside the first glyph of the code.
        const QByteArray art = codeArt();
        // A full block takes three bytes in UTF-8, so the first print ends with one of them and
        // the second begins with the other two. Decoding each read by itself would lose the glyph.
        const qsizetype cut = art.indexOf(codeLine.toUtf8()) + 1;
        h.child().print(art.left(cut));
        QVERIFY(!h.login->hasQrImage());
        h.child().print(art.mid(cut));
        QVERIFY(h.login->hasQrImage());
        // 29 characters at 4 pixels and 15 lines at 8 pixels make 116 by 120.
        QCOMPARE(h.login->qrImage()->size(), QSize(29 * 4, 15 * 8));
        QCOMPARE(h.login->loginPhase(), WeixinLoginPhase::WaitingScan);

        // A refreshed code replaces the image and gives it a new address.
        const QString firstSource = h.login->qrImageSource();
        // The bytes are the same as before, so the source has to change with each code read and
        // not only with different pixels.
        h.child().print(codeArt());
        QVERIFY(h.login->qrImageSource() != firstSource);
    }

    void theChildsEndDecidesOnlyWithoutACode_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("image");

        QTest::newRow("success before any code") << "Login Successfully completed\n"_ba << 0
                                                 << int(WeixinLoginPhase::Success) << QString() << false;
        QTest::newRow("non-zero exit without a code") << "Error: login refused\n"_ba << 2
                                                      << int(WeixinLoginPhase::Failed)
                                                      << u"Login process exited with code 2"_s << false;
        // A zero status alone is no success: without a success phrase in the output the phase
        // stays at WaitingScan.
        QTest::newRow("exit 0 without a code changes nothing") << "bye\n"_ba << 0
                                                               << int(WeixinLoginPhase::WaitingScan) << QString()
                                                               << false;
        QTest::newRow("a code shown keeps its state at a failed end") << codeArt() << 1
                                                                      << int(WeixinLoginPhase::WaitingScan)
                                                                      << QString() << true;
        QTest::newRow("bytes that are not UTF-8 are dropped") << "\xff\xfe\n"_ba << 3
                                                              << int(WeixinLoginPhase::Failed)
                                                              << u"Login process exited with code 3"_s << false;
    }

    void theChildsEndDecidesOnlyWithoutACode()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, status);
        QFETCH(int, phase);
        QFETCH(QString, message);
        QFETCH(bool, image);
        Harness h;
        QSignalSpy succeeded(h.login.get(), &WeixinChannelViewModel::loginSucceeded);
        h.login->loginWeixinChannel();
        h.child().print(output);
        h.child().exit(status);
        QCoreApplication::processEvents(); // the late read is queued behind the end
        QCOMPARE(int(h.login->loginPhase()), phase);
        QCOMPARE(h.login->failureMessage(), message);
        QCOMPARE(h.login->hasQrImage(), image);
        QCOMPARE(succeeded.size(), phase == int(WeixinLoginPhase::Success) ? 1 : 0);
    }

    // A child that could not start reports why.
    void aChildThatCannotStartFails()
    {
        Harness h;
        h.login->loginWeixinChannel();
        Q_EMIT h.child().failedToStart(u"No such file"_s);
        QCOMPARE(h.login->loginPhase(), WeixinLoginPhase::Failed);
        QCOMPARE(h.login->failureMessage(), u"Failed to start login: No such file"_s);
    }

    // A new login ends the old child; the old child's output and end change
    // nothing, and it goes once it has ended.
    void aReplacedLoginsChildChangesNothing()
    {
        Harness h;
        h.login->loginWeixinChannel();
        QPointer<ScriptedChild> old = h.children.last();
        h.login->loginWeixinChannel();
        QCOMPARE(old->terminateCount, 1);
        QCOMPARE(h.login->loginProcess(), h.children.last().data());

        // If the old child were still heard, the code would give an image and the phrase could
        // bring a success.
        old->print(codeArt());
        old->print("Login successfully completed\n");
        old->exit(1);
        QTRY_VERIFY(!old);
        QCoreApplication::processEvents();
        QCOMPARE(h.login->loginPhase(), WeixinLoginPhase::WaitingScan);
        QVERIFY(!h.login->hasQrImage());
    }

    void resetEndsTheLoginAndShowsTheStart()
    {
        Harness h;
        h.login->loginWeixinChannel();
        h.child().print(codeArt());
        QVERIFY(h.login->hasQrImage());
        // The child is still read after the reset, so resetting must ask it to end without
        // deleting it on the spot.
        ScriptedChild *child = h.children.last();
        h.login->resetWeixinLogin();
        QCOMPARE(child->terminateCount, 1);
        QCOMPARE(h.login->loginPhase(), WeixinLoginPhase::Idle);
        QVERIFY(!h.login->hasQrImage());
        QCOMPARE(h.login->loginProcess(), nullptr);
    }

    // The trace is private to the user, refuses a link in its place and
    // never holds the output, which carries the login code.
    void theTraceIsPrivateAndHoldsNoOutput()
    {
        TestHome home;
        const QString path = home.path() + u"/logs/weixin-login.log"_s;
        {
            Harness h(path);
            h.login->loginWeixinChannel();
            h.child().print(codeArt());
            h.child().exit(0);
            QCoreApplication::processEvents();
        }
        QFile trace(path);
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(trace.readAll());
        // Shows that the trace was written at all; the two checks below would also pass on an
        // empty file.
        QVERIFY(text.contains(u"QR IMAGE PARSED OK"_s));
        QVERIFY(!text.contains(codeLine));
        QVERIFY(!text.contains(u"Weixin login: scan"_s));
        // Masks out read and write for the owner, which Qt reports as both Owner and User flags.
        // Any group, other or execute bit left over fails the comparison.
        QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                   | QFile::WriteUser),
                 QFile::Permissions());

        const QString target = home.path() + u"/elsewhere.txt"_s;
        home.writeFile(u"elsewhere.txt"_s, "kept");
        // QFile::link does not replace an existing file, so the first trace has to go before the
        // link can take its path.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(target, path));
        Harness linked(path);
        linked.login->loginWeixinChannel();
        linked.child().print(codeArt());
        // Refusing the trace must not stop the login, so the code is still read.
        QVERIFY(linked.login->hasQrImage());
        QCOMPARE(home.readFile(u"elsewhere.txt"_s), "kept"_ba);
    }
};

QTEST_MAIN(tst_WeixinLogin)
#include "tst_WeixinLogin.moc"
