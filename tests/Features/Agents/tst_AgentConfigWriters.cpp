/*
 * Runs the two config patchers of SubAgentsViewModel and the WorkspaceTextFile writer against real
 * files below a TestHome folder. A test writes a starting text, calls a writer and reads the file
 * back: as parsed JSON where only the content matters, as raw bytes where the file must be
 * untouched. A refused change shows as a result without a value, and the tests then look for an
 * unchanged file and no .bak beside it. Qt Test calls init and cleanup around every data row, so a
 * config or backup from one row cannot reach the next.
 */
#include "Features/Agents/Core/WorkspaceTextFile.h"
#include "Features/Agents/SubAgents/SubAgentsViewModel.h"

#include "TestHome.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <sys/stat.h>

// The two writers of agent entries in the core's configuration file, and the
// writer of an agent's workspace files.
class tst_AgentConfigWriters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void modelIsSetRemovedOrAppended_data();
    void modelIsSetRemovedOrAppended();
    void emptyModelForAnUnlistedAgentWritesNothing();
    void identityReplacesTheWholeIdentityObject();
    void identityNeedsAnExistingEntry();
    void unreadableOrMisshapenFilesAreLeftAlone_data();
    void unreadableOrMisshapenFilesAreLeftAlone();
    void backupHoldsThePreviousFileOwnerOnly();
    void outputIsSortedWithPlainSlashes();
    void workspaceFileIsReplacedWholeOwnerOnly();
    void workspaceFileNeedsItsFolder();

private:
    // Raw bytes, so that a rewrite shows even when the JSON in it still means the same.
    QByteArray config() const { return m_home->readFile(".orvane/orvane.json"); }
    // A file that does not parse gives an empty object here, which then fails the comparison with
    // a filled one.
    QJsonObject configObject() const { return QJsonDocument::fromJson(config()).object(); }
    QString path() const { return m_home->filePath(".orvane/orvane.json"); }
    void writeConfig(const QByteArray &text) const { m_home->writeFile(".orvane/orvane.json", text); }

    // Held by pointer so it can be destroyed and made anew while the test object lives on. The
    // helpers above dereference it, so they work only between init() and cleanup().
    std::unique_ptr<TestHome> m_home;
};

namespace {
// Permission bits only: a regular file's st_mode of 0100600 becomes 0600 under the mask. A failed
// stat gives -1, which no expected mode can equal.
int unixMode(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}
}

void tst_AgentConfigWriters::init()
{
    m_home = std::make_unique<TestHome>();
}

// Qt Test calls this after a failed test too, so the folder object does not linger into the next
// run.
void tst_AgentConfigWriters::cleanup()
{
    m_home.reset();
}

// The list column holds just the expected agents.list; the test builds the rest of the expected
// file from the before column.
void tst_AgentConfigWriters::modelIsSetRemovedOrAppended_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("agentId");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("list");

    QTest::newRow("no agents key: created with one entry")
        << QByteArray(R"({"gateway": {"port": 1}})") << "writer" << "q/m" << QByteArray(R"([{"id": "writer", "model": "q/m"}])");
    // Ids may repeat in the file. The first match gets the model and the second entry stays as it
    // was.
    QTest::newRow("set on the first of two equal ids")
        << QByteArray(R"({"agents": {"list": [{"id": "w", "name": "W"}, {"id": "w"}]}})") << "w" << "q/m"
        << QByteArray(R"([{"id": "w", "name": "W", "model": "q/m"}, {"id": "w"}])");
    // An empty model means "no model of its own", so the key goes instead of being stored as an
    // empty string. The unrelated member x has to survive.
    QTest::newRow("empty model removes the key")
        << QByteArray(R"({"agents": {"list": [{"id": "w", "model": "q/old", "x": 1}]}})") << "w" << ""
        << QByteArray(R"([{"id": "w", "x": 1}])");
    // The defaults object sits beside the list and must come through the append unchanged.
    QTest::newRow("appended after the others")
        << QByteArray(R"({"agents": {"defaults": {"workspace": "/ws"}, "list": [{"id": "main"}]}})") << "new" << "q/m"
        << QByteArray(R"([{"id": "main"}, {"id": "new", "model": "q/m"}])");
}

void tst_AgentConfigWriters::modelIsSetRemovedOrAppended()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, agentId);
    QFETCH(QString, model);
    QFETCH(QByteArray, list);
    writeConfig(before);
    const QJsonObject original = QJsonDocument::fromJson(before).object();

    QVERIFY(SubAgentsViewModel::patchAgentModel(path(), agentId, model).has_value());

    QJsonObject expected = original;
    // A missing agents key yields an empty object, so the first row expects the gateway member
    // plus an agents object holding nothing but the list.
    QJsonObject agents = original.value("agents").toObject();
    agents.insert("list", QJsonDocument::fromJson(list).array());
    expected.insert("agents", agents);
    QCOMPARE(configObject(), expected); // foreign members kept
}

// There is no model to remove, so the call succeeds without touching the disk. Appending a bare
// entry for "ghost" or rewriting the same JSON in another layout would both fail the byte
// comparison.
void tst_AgentConfigWriters::emptyModelForAnUnlistedAgentWritesNothing()
{
    const QByteArray before = R"({"agents": {"list": []}})";
    writeConfig(before);
    QVERIFY(SubAgentsViewModel::patchAgentModel(path(), "ghost", "").has_value());
    QCOMPARE(config(), before);
    QVERIFY(!QFile::exists(path() + ".bak"));
}

// The new identity is not merged into the old one: the emoji disappears with the old name, while
// the entry's id and model stay.
void tst_AgentConfigWriters::identityReplacesTheWholeIdentityObject()
{
    writeConfig(R"({"agents": {"list": [{"id": "w", "identity": {"name": "Old", "emoji": "🦉"}, "model": "q/m"}]}})");
    QVERIFY(SubAgentsViewModel::patchAgentIdentity(path(), "w", "Quill").has_value());
    const QJsonObject entry = configObject().value("agents").toObject().value("list").toArray().first().toObject();
    // The extra parentheses keep the preprocessor from splitting the braced initialiser at its
    // commas.
    QCOMPARE(entry, (QJsonObject{{"id", "w"}, {"identity", QJsonObject{{"name", "Quill"}}}, {"model", "q/m"}}));
}

// Unlike patchAgentModel, which appends an unlisted agent, the identity patch fails for one. Both
// ways of being unlisted are tried: a list without the id, and a file with no agents key at all.
void tst_AgentConfigWriters::identityNeedsAnExistingEntry()
{
    const QByteArray before = R"({"agents": {"list": [{"id": "main"}]}})";
    writeConfig(before);
    QVERIFY(!SubAgentsViewModel::patchAgentIdentity(path(), "ghost", "Ghost").has_value());
    const QByteArray withoutAgents = R"({"gateway": {}})";
    writeConfig(withoutAgents);
    QVERIFY(!SubAgentsViewModel::patchAgentIdentity(path(), "main", "Main").has_value());
    QCOMPARE(config(), withoutAgents);
    // Both refused calls used this path, so one check at the end covers the two of them.
    QVERIFY(!QFile::exists(path() + ".bak"));
}

// The first two rows are not strict JSON; the others parse but have the wrong shape. In "list with
// a non-object" the wanted entry "w" is present and intact, yet one stray string is enough to
// refuse the whole file.
void tst_AgentConfigWriters::unreadableOrMisshapenFilesAreLeftAlone_data()
{
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("comments") << QByteArray("{\n  // the port\n  \"agents\": {\"list\": [{\"id\": \"w\"}]}\n}");
    QTest::newRow("trailing comma") << QByteArray(R"({"agents": {"list": [{"id": "w"},]}})");
    QTest::newRow("array root") << QByteArray(R"([{"id": "w"}])");
    QTest::newRow("agents of another type") << QByteArray(R"({"agents": [{"id": "w"}]})");
    QTest::newRow("list with a non-object") << QByteArray(R"({"agents": {"list": [{"id": "w"}, "x"]}})");
    QTest::newRow("list of another type") << QByteArray(R"({"agents": {"list": {"id": "w"}}})");
}

void tst_AgentConfigWriters::unreadableOrMisshapenFilesAreLeftAlone()
{
    QFETCH(QByteArray, before);
    writeConfig(before);
    // The expectation must be set before the call that logs. Qt Test also fails the test if the
    // exact message never arrives, so the warning text is part of what is checked.
    QTest::ignoreMessage(QtWarningMsg, "[SubAgents] patchAgentModel: failed to read config");
    QVERIFY(!SubAgentsViewModel::patchAgentModel(path(), "w", "q/m").has_value());
    QTest::ignoreMessage(QtWarningMsg, "[SubAgents] patchAgentIdentity: failed to read config");
    QVERIFY(!SubAgentsViewModel::patchAgentIdentity(path(), "w", "W").has_value());
    QCOMPARE(config(), before);
    QVERIFY(!QFile::exists(path() + ".bak"));
}

// Two patches in a row show that the backup is one generation deep: after the second it holds the
// output of the first, not the original text.
void tst_AgentConfigWriters::backupHoldsThePreviousFileOwnerOnly()
{
    const QByteArray first = R"({"agents": {"list": [{"id": "w", "apiKey": "sk-1"}]}})";
    writeConfig(first);
    // Opens the file to 0644 first, so the 0600 found at the end must come from the writer and not
    // from how the file was created.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // A backup already in place must be overwritten, not block the save or be kept.
    m_home->writeFile(".orvane/orvane.json.bak", "stale");

    QVERIFY(SubAgentsViewModel::patchAgentModel(path(), "w", "q/one").has_value());
    QCOMPARE(m_home->readFile(".orvane/orvane.json.bak"), first);
    const QByteArray second = config();
    QVERIFY(SubAgentsViewModel::patchAgentIdentity(path(), "w", "W").has_value());
    QCOMPARE(m_home->readFile(".orvane/orvane.json.bak"), second);

    QCOMPARE(unixMode(path()), 0600);
    QCOMPARE(unixMode(path() + ".bak"), 0600);
}

void tst_AgentConfigWriters::outputIsSortedWithPlainSlashes()
{
    // The keys are out of order at both levels, so a writer that kept the input order would fail
    // the position checks below.
    writeConfig(R"({"zeta": {"url": "https://a.test/v1"}, "agents": {"list": [{"workspace": "/home/u/ws", "id": "w"}]}, "alpha": 1})");
    QVERIFY(SubAgentsViewModel::patchAgentModel(path(), "w", "q/m").has_value());
    const QByteArray written = config();
    const QByteArray url = R"("url": "https://a.test/v1")";
    const QByteArray model = R"("model": "q/m")";
    QVERIFY(written.contains(url));
    QVERIFY(written.contains(model));
    QVERIFY(!written.contains("\\/"));
    QVERIFY(written.indexOf("\"agents\"") < written.indexOf("\"alpha\""));
    QVERIFY(written.indexOf("\"alpha\"") < written.indexOf("\"zeta\""));
    // Searching by position works because each of these quoted keys occurs once in the output.
    QVERIFY(written.indexOf("\"id\"") < written.indexOf("\"model\""));
    QVERIFY(written.indexOf("\"model\"") < written.indexOf("\"workspace\""));
    // A line break followed by four spaces shows that the output is indented, not compact.
    QVERIFY(written.contains("\n    "));
}

void tst_AgentConfigWriters::workspaceFileIsReplacedWholeOwnerOnly()
{
    // The old text is longer than the new one, so bytes left over from an overwrite in place would
    // show up in the comparison.
    m_home->writeFile("ws/SOUL.md", "an older and much longer text");
    const QString folder = m_home->filePath("ws");

    QVERIFY(WorkspaceTextFile::write(folder, "SOUL.md", QStringLiteral("kind ✓")).has_value());
    QCOMPARE(m_home->readFile("ws/SOUL.md"), QStringLiteral("kind ✓").toUtf8());
    QCOMPARE(WorkspaceTextFile::read(folder, "SOUL.md"), QStringLiteral("kind ✓"));
    QCOMPARE(unixMode(folder + "/SOUL.md"), 0600);
}

// A workspace that is gone is not made again by a save.
void tst_AgentConfigWriters::workspaceFileNeedsItsFolder()
{
    const QString folder = m_home->filePath("gone");
    const auto written = WorkspaceTextFile::write(folder, "SOUL.md", "kind");
    QVERIFY(!written);
    // The message has to name the folder, so the reader learns which workspace is gone.
    QVERIFY(written.error().contains(folder));
    QVERIFY(!QFile::exists(folder));
}

QTEST_GUILESS_MAIN(tst_AgentConfigWriters)
#include "tst_AgentConfigWriters.moc"
