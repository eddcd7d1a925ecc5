/*
 * Runs the seeding code and the generated sync command with real git and bash, against a bare
 * repository in a temporary folder. The slots share one catalog folder and run in the order they
 * are declared. Seeding creates the folder, a failed clone must leave it alone, a good clone
 * replaces it, a pull updates it, and the last test removes it and clones again. Moving a slot can
 * therefore break the ones after it.
 */
#include "Core/Catalog/GitCatalogWorkingCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Creates missing parent folders first. The file is closed when the function returns, so git and
// the shell see the full content.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing file reads as empty, so comparing it with expected content fails without a separate
// check.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the program's exit code, or -1 if it can't start, crashes or takes over 60 seconds. Its
// error output goes to the test's own, where a git failure can be read.
int run(const QString &program, const QStringList &arguments, const QString &workingDirectory = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The identity is passed with each call, so commits work on a machine with no git user set up.
int git(const QString &workingDirectory, const QStringList &arguments)
{
    return run(u"git"_s,
               QStringList{u"-c"_s, u"user.name=Catalog Test"_s, u"-c"_s, u"user.email=catalog@test.invalid"_s}
                   + arguments,
               workingDirectory);
}

// The line goes to bash as one argument, so bash itself has to parse the quoting made by
// syncCommand.
int shell(const QString &line)
{
    return run(u"/bin/bash"_s, {u"-c"_s, line});
}

// A bare repository with one commit on "main", and the working folder that feeds it.
struct FixtureRepository
{
    QString work;
    QString bare;

    // The file URL matters: git ignores --depth when cloning from a plain local path.
    QString url() const { return QUrl::fromLocalFile(bare).toString(); }

    // Pushes to the bare path directly, as the work folder has no remote. Each commit builds on
    // the last, which lets the catalog's --ff-only pull succeed.
    void commit(const QString &file, const QByteArray &content)
    {
        write(QDir(work).filePath(file), content);
        QCOMPARE(git(work, {u"add"_s, u"-A"_s}), 0);
        QCOMPARE(git(work, {u"commit"_s, u"-q"_s, u"-m"_s, u"Catalog change"_s}), 0);
        QCOMPARE(git(work, {u"push"_s, u"-q"_s, bare, u"main"_s}), 0);
    }
};

} // namespace

// Seeding a catalog folder from the shipped copy and keeping it as a git clone.
class tst_GitCatalogWorkingCopy : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    FixtureRepository m_repository;

    // The space and the apostrophe make the shell runs depend on correct quoting.
    QString catalogPath() const { return m_dir.filePath(u"it's home/.orvane/plugins-catalog"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        m_repository.work = m_dir.filePath(u"work"_s);
        m_repository.bare = m_dir.filePath(u"repo.git"_s);
        QDir().mkpath(m_repository.work);
        // Naming the branch keeps the test independent of git's configured default; the sync
        // command pulls "main".
        QCOMPARE(git(m_repository.work, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s}), 0);
        QCOMPARE(git(m_dir.path(), {u"init"_s, u"-q"_s, u"--bare"_s, u"-b"_s, u"main"_s, m_repository.bare}), 0);
        m_repository.commit(u"plugins/one/orvane.plugin.json"_s, R"({"id": "one"})");
    }

    void syncLineQuotesEveryPath()
    {
        // Inside single quotes an apostrophe is written by closing the quote, escaping it and
        // opening again, so it's becomes 'it'\''s'. The clone goes to a ".cloning" folder and
        // replaces the catalog only if it succeeds.
        QCOMPARE(GitCatalogWorkingCopy::syncCommand(u"/h/it's/c"_s, u"file:///r.git"_s),
                 u"mkdir -p '/h/it'\\''s'; if [ -d '/h/it'\\''s/c'/.git ]; then git -C '/h/it'\\''s/c' pull --ff-only "
                 "origin 'main'; else rm -rf '/h/it'\\''s/c.cloning' && git clone --depth 1 -- 'file:///r.git' "
                 "'/h/it'\\''s/c.cloning' && rm -rf '/h/it'\\''s/c' && mv '/h/it'\\''s/c.cloning' '/h/it'\\''s/c'; fi"_s);
    }

    void seedingCopiesTheShippedTreeWritableOnce()
    {
        const QString shipped = m_dir.filePath(u"shipped"_s);
        write(shipped + u"/.agents/plugins/marketplace.json"_s, R"({"plugins": []})");
        write(shipped + u"/plugins/one/README.md"_s, "shipped");
        // The shipped file is made read-only because a plain copy would keep that permission, and
        // the copy has to be writable.
        QFile(shipped + u"/plugins/one/README.md"_s).setPermissions(QFileDevice::ReadOwner);

        QVERIFY(!GitCatalogWorkingCopy::seedIfMissing(catalogPath(), m_dir.filePath(u"absent"_s)));
        // A missing source must not leave an empty folder behind, since that would count as an
        // existing catalog.
        QVERIFY(!QFileInfo::exists(catalogPath()));
        QVERIFY(GitCatalogWorkingCopy::seedIfMissing(catalogPath(), shipped));
        QCOMPARE(read(catalogPath() + u"/.agents/plugins/marketplace.json"_s), QByteArray(R"({"plugins": []})"));
        QVERIFY(QFileInfo(catalogPath() + u"/plugins/one/README.md"_s).isWritable());

        write(shipped + u"/plugins/two/README.md"_s, "later");
        // The folder exists now, so nothing is copied, not even a plugin added to the shipped tree
        // later.
        QVERIFY(!GitCatalogWorkingCopy::seedIfMissing(catalogPath(), shipped));
        QVERIFY(!QFileInfo::exists(catalogPath() + u"/plugins/two"_s));
    }

    void failedCloneKeepsTheSeededCatalog()
    {
        const QString line = GitCatalogWorkingCopy::syncCommand(catalogPath(), u"file:///nowhere/missing.git"_s);
        // The clone fails, so the && chain stops before the step that deletes the old catalog.
        QVERIFY(shell(line) != 0);
        QCOMPARE(read(catalogPath() + u"/plugins/one/README.md"_s), QByteArray("shipped"));
        QVERIFY(!QFileInfo::exists(GitCatalogWorkingCopy::cloneStagingPath(catalogPath())));
    }

    void cloneReplacesTheSeededCatalogThenPullsUpdates()
    {
        QCOMPARE(shell(GitCatalogWorkingCopy::syncCommand(catalogPath(), m_repository.url())), 0);
        QVERIFY(QFileInfo(catalogPath() + u"/.git"_s).isDir());
        QCOMPARE(read(catalogPath() + u"/plugins/one/orvane.plugin.json"_s), QByteArray(R"({"id": "one"})"));
        // This file was only in the seeded copy. Its absence shows that the folder was replaced,
        // not merged.
        QVERIFY(!QFileInfo::exists(catalogPath() + u"/plugins/one/README.md"_s));
        QVERIFY(!QFileInfo::exists(GitCatalogWorkingCopy::cloneStagingPath(catalogPath())));

        m_repository.commit(u"plugins/two/orvane.plugin.json"_s, R"({"id": "two"})");
        // The same command now finds a .git folder and takes the pull branch instead of cloning.
        QCOMPARE(shell(GitCatalogWorkingCopy::syncCommand(catalogPath(), m_repository.url())), 0);
        QCOMPARE(read(catalogPath() + u"/plugins/two/orvane.plugin.json"_s), QByteArray(R"({"id": "two"})"));
    }

    void missingCatalogIsCloned()
    {
        QDir(catalogPath()).removeRecursively();
        QCOMPARE(shell(GitCatalogWorkingCopy::syncCommand(catalogPath(), m_repository.url())), 0);
        // Plugin two comes from the commit made in the previous test.
        QVERIFY(QFileInfo::exists(catalogPath() + u"/plugins/two/orvane.plugin.json"_s));
    }
};

QTEST_GUILESS_MAIN(tst_GitCatalogWorkingCopy)
#include "tst_GitCatalogWorkingCopy.moc"
