/*
 * Checks on disk what the atomic JSON writer promises: private modes, refusal or following of
 * symbolic links, an untouched old file after a failed write, and a reader that tells missing from
 * corrupt. Each test builds its own TestHome first and then asks HomeDirectory or the home itself
 * for paths, so files do not carry over between tests or data rows. Most checks look at the file
 * system directly, through stat, QFileInfo or a plain read, rather than relying on the writer's
 * own answer. One test calls AtomicFileWriter directly, with options that suit a file belonging to
 * the user.
 */
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "FileSizeLimit.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Returns just the nine permission bits, so a regular file whose st_mode is 0100600 compares equal
// to 0600. A path that cannot be examined gives -1, which no real mode equals, so the comparison
// fails instead of passing by accident. stat follows links, so for a link this is the target's
// mode.
int unixMode(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Builds an object whose text is far above the 512-byte limit used below: the 2000 strings
// "item-0" to "item-1999" hold 16,890 characters before quotes and separators are counted.
QJsonObject largeObject()
{
    QJsonArray items;
    for (int i = 0; i < 2000; ++i)
        items.append(QStringLiteral("item-%1").arg(i));
    return QJsonObject{{QStringLiteral("items"), items}};
}
}

class tst_AtomicJsonFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesPrettySortedJson()
    {
        TestHome home;
        // Neither folder exists yet, so the write has to create the whole chain before it can
        // place the file.
        const QString path = HomeDirectory::filePath(QStringLiteral("nested/folder/state.json"));
        QVERIFY(AtomicJsonFile::write(path, QJsonObject{{QStringLiteral("zeta"), 1}, {QStringLiteral("alpha"), 2}}));
        const QByteArray written = home.readFile(QStringLiteral("nested/folder/state.json"));
        QVERIFY(written.indexOf("alpha") < written.indexOf("zeta"));
        // A compact document would be a single line, so a line break shows that the indented form
        // was written.
        QVERIFY(written.contains('\n'));
        QCOMPARE(AtomicJsonFile::read(path).object().value(QStringLiteral("zeta")).toInt(), 1);
    }

    void filesAre0600AndCreatedFolders0700WhateverTheUmask_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("umask");
        // An ordinary creation request of 0666 would end as 0644 under umask 022 and as 0666 under
        // umask 0. Reaching 0600 in both rows shows that the mode does not depend on the mask.
        QTest::newRow("owner only, umask 022") << int(AtomicJsonFile::Mode::OwnerOnly) << 022;
        QTest::newRow("owner only, umask 000") << int(AtomicJsonFile::Mode::OwnerOnly) << 0;
        QTest::newRow("following links, umask 000") << int(AtomicJsonFile::Mode::FollowLinks) << 0;
    }

    void filesAre0600AndCreatedFolders0700WhateverTheUmask()
    {
        QFETCH(int, mode);
        QFETCH(int, umask);
        TestHome home;
        // The umask belongs to the whole process. Both results are therefore only stored while it
        // is changed, and checked after it is restored: a failing QVERIFY returns at once and
        // would leave the changed mask to the tests that follow.
        const mode_t previous = ::umask(mode_t(umask));
        const QString path = HomeDirectory::filePath(QStringLiteral("a/b/c/state.json"));
        const auto written = AtomicJsonFile::write(path, QJsonObject{{QStringLiteral("k"), 1}}, AtomicJsonFile::Mode(mode));
        const QString existing = home.writeFile(QStringLiteral("shared/old.json"), "{}");
        // Widens the file to 0644, so that finding 0600 later proves a rewrite narrows an existing
        // file rather than carrying its old mode over.
        QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        const auto rewritten = AtomicJsonFile::write(existing, QJsonObject{}, AtomicJsonFile::Mode(mode));
        ::umask(previous);
        QVERIFY(written);
        QVERIFY(rewritten);
        QCOMPARE(unixMode(path), 0600);
        QCOMPARE(unixMode(existing), 0600);
        // Intermediate folders count as much as the last one: a plain mkdir request of 0777 under
        // umask 0 would leave each of them open to everyone.
        for (const char *folder : {"a", "a/b", "a/b/c"})
            QCOMPARE(unixMode(home.filePath(QString::fromLatin1(folder))), 0700);
        // A folder that was there already is the user's: left as it was.
        QCOMPARE(unixMode(home.path()), 0700);
    }

    // Unless told the file is the core's, a write never goes through a link.
    void ownerOnlyFilesAreNeverWrittenThroughALink_data()
    {
        // With a dangling link, writing through it would create the target; with a link to a file,
        // it would replace content that belongs to someone else. Both have to be refused.
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("dangling link") << false;
        QTest::newRow("link to a file") << true;
    }

    void ownerOnlyFilesAreNeverWrittenThroughALink()
    {
        QFETCH(bool, targetExists);
        TestHome home;
        QTemporaryDir elsewhere;
        const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("planted.json"));
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("theirs");
            file.close();
            // 0604 is a mode the writer would not produce itself, so finding it again at the end
            // shows that the target's permissions were not touched either.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        }
        const QString link = home.filePath(QStringLiteral("keys.json"));
        QVERIFY(QFile::link(target, link));

        // No mode is passed here, so this also pins down that the default refuses links.
        const auto result = AtomicJsonFile::write(link, QJsonObject{{QStringLiteral("key"), QStringLiteral("secret")}});
        QVERIFY(!result);
        QVERIFY2(result.error().contains(QStringLiteral("symbolic link")), qPrintable(result.error()));
        // Refusing also means not renaming a new file over the link, which would succeed but turn
        // the link into a regular file.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFile::exists(target), targetExists);
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("theirs"));
            QCOMPARE(unixMode(target), 0604);
        }
    }

    void aCoreFileKeepsItsLink()
    {
        TestHome home;
        QTemporaryDir dotfiles;
        const QString target = QDir(dotfiles.path()).filePath(QStringLiteral("orvane.json"));
        QVERIFY(AtomicJsonFile::write(target, QJsonObject{{QStringLiteral("k"), 1}}));
        const QString link = home.filePath(QStringLiteral("orvane.json"));
        QVERIFY(QFile::link(target, link));
        // A rename onto the link's own path would leave 1 in the target and drop the link. Both
        // checks below are needed to show that the new value went to the file behind it.
        QVERIFY(AtomicJsonFile::write(link, QJsonObject{{QStringLiteral("k"), 2}}, AtomicJsonFile::Mode::FollowLinks));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(AtomicJsonFile::read(target).object().value(QStringLiteral("k")).toInt(), 2);
    }

    void aLinkedFolderKeepsWorking()
    {
        TestHome home;
        QTemporaryDir otherDisk;
        // Here a parent folder is the link, not the file. The refusal concerns the last part of
        // the path only, so even the stricter mode has to work, creating "identity" on the far
        // side of the link.
        QVERIFY(QFile::link(otherDisk.path(), home.filePath(QStringLiteral(".orvane"))));
        const QString path = HomeDirectory::orvaneFilePath(QStringLiteral("identity/device.json"));
        QVERIFY(AtomicJsonFile::write(path, QJsonObject{{QStringLiteral("k"), 1}}, AtomicJsonFile::Mode::OwnerOnly));
        const QString landed = QDir(otherDisk.path()).filePath(QStringLiteral("identity/device.json"));
        QCOMPARE(AtomicJsonFile::read(landed).object().value(QStringLiteral("k")).toInt(), 1);
        QCOMPARE(unixMode(landed), 0600);
    }

    // A file of the user's (an edited script, a profile behind a link) keeps its mode and its link.
    void aUserFileKeepsItsModeAndLink_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the file") << false;
        QTest::newRow("a link to it") << true;
    }

    void aUserFileKeepsItsModeAndLink()
    {
        QFETCH(bool, throughLink);
        TestHome home;
        const QString target = home.writeFile(QStringLiteral("bin/run.sh"), "echo old\n");
        // Sets 0755, which differs from the 0600 used for private files, so a writer that applied
        // its usual mode would be noticed, and the script would lose its run bits.
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        const QString path = throughLink ? home.filePath(QStringLiteral("run.sh")) : target;
        if (throughLink)
            QVERIFY(QFile::link(target, path));
        const AtomicFileWriter::Options userFile{AtomicFileWriter::Links::Follow, AtomicFileWriter::Folder::MustExist,
                                                 AtomicFileWriter::FileMode::KeepExisting};
        QVERIFY(AtomicFileWriter::writeBytes(path, "echo new\n", userFile));
        QCOMPARE(home.readFile(QStringLiteral("bin/run.sh")), QByteArray("echo new\n"));
        QCOMPARE(unixMode(target), 0755);
        QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
        // Hidden entries are listed too, so a temporary file with a leading dot left beside the
        // target would show up here.
        QCOMPARE(QDir(home.filePath(QStringLiteral("bin"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("run.sh")});
    }

    void failedWriteKeepsTheOldFile()
    {
        TestHome home;
        const QString path = HomeDirectory::filePath(QStringLiteral("state.json"));
        const QJsonObject original{{QStringLiteral("kept"), true}};
        QVERIFY(AtomicJsonFile::write(path, original));
        {
            // The limit object lives only inside this block. The first write stays outside it, and
            // so does the final read that compares the old content.
            FileSizeLimit limit(512);
            const auto result = AtomicJsonFile::write(path, largeObject());
            QVERIFY(!result);
            // The message has to carry both the path and the reason, since it is all a caller has
            // to explain the failure with.
            QVERIFY2(result.error().contains(path) && result.error().contains(QStringLiteral("larger than this system allows")),
                     qPrintable(result.error()));
        }
        QCOMPARE(AtomicJsonFile::read(path).object(), original);
    }

    // An empty file counts as corrupt, not missing, because it exists but holds no JSON value. An
    // array is fine: the reader accepts any document, not just one with an object at its root.
    void readReportsMissingCorruptAndOk_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("create");
        QTest::addColumn<int>("status");
        QTest::newRow("missing") << QByteArray() << false << int(AtomicJsonFile::ReadStatus::Missing);
        QTest::newRow("empty file") << QByteArray() << true << int(AtomicJsonFile::ReadStatus::Corrupt);
        QTest::newRow("truncated") << QByteArray("{\"a\": ") << true << int(AtomicJsonFile::ReadStatus::Corrupt);
        QTest::newRow("object") << QByteArray("{\"a\": 1}") << true << int(AtomicJsonFile::ReadStatus::Ok);
        QTest::newRow("array") << QByteArray("[1, 2]") << true << int(AtomicJsonFile::ReadStatus::Ok);
    }

    void readReportsMissingCorruptAndOk()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, create);
        QFETCH(int, status);
        TestHome home;
        // The first two rows share the same empty content and differ only in whether the file is
        // created, which is what separates Missing from Corrupt.
        if (create)
            home.writeFile(QStringLiteral("file.json"), content);
        QCOMPARE(int(AtomicJsonFile::read(home.filePath(QStringLiteral("file.json"))).status), status);
    }

    void moveAsideKeepsTheCorruptBytes()
    {
        TestHome home;
        const QString path = home.writeFile(QStringLiteral("broken.json"), "{not json");
        const auto first = AtomicJsonFile::moveAside(path);
        QVERIFY(first);
        QVERIFY(!QFile::exists(path));
        QFile moved(*first);
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray("{not json"));

        // The same name breaks a second time. The second move has to pick a different destination,
        // or it would overwrite the bytes kept by the first.
        home.writeFile(QStringLiteral("broken.json"), "again");
        const auto second = AtomicJsonFile::moveAside(path);
        QVERIFY(second);
        QVERIFY(*second != *first);
        QVERIFY(QFile::exists(*first));
    }
};

QTEST_GUILESS_MAIN(tst_AtomicJsonFile)
#include "tst_AtomicJsonFile.moc"
