/*
 * Builds on-disk fixtures for skill tests by writing files and running real programs such as git.
 * A catalog repository is created once from a seed folder, then changed in its working folder and
 * published again with a commit and push. Failed steps are reported through Qt Test macros, which
 * leave only the helper they are in, so the calling test carries on.
 */
#pragma once

#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>

// Files, a catalog skill and a git repository for the skill tests.
namespace SkillFixtures {

// Creates missing parent folders and replaces an existing file's content.
inline void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, just like an empty one.
inline QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeSkill(const QString &catalog, const QString &folder, const QByteArray &document)
{
    write(catalog + QStringLiteral("/skills/") + folder + QStringLiteral("/SKILL.md"), document);
}

// Returns -1 when the program cannot start, crashes or runs past 60 seconds; otherwise its exit
// code. Its error output goes straight to the test's own.
inline int run(const QString &program, const QStringList &arguments, const QString &workingDirectory = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

inline int git(const QString &workingDirectory, const QStringList &arguments)
{
    // The identity is given before the subcommand, as git requires for -c, so commits work on a
    // machine without a git configuration.
    return run(QStringLiteral("git"),
               QStringList{QStringLiteral("-c"), QStringLiteral("user.name=Skill Test"), QStringLiteral("-c"),
                           QStringLiteral("user.email=skills@test.invalid")}
                   + arguments,
               workingDirectory);
}

inline int shell(const QString &line)
{
    return run(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), line});
}

// The exit status is not reported; the trim drops the newline that git prints after a value such
// as a commit id.
inline QString gitOutput(const QString &workingDirectory, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral("git"), arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A bare repository on "main", fed from a working folder that starts as a
// copy of `seed`.
struct CatalogRepository
{
    QString work;
    QString bare;

    QString url() const { return QUrl::fromLocalFile(bare).toString(); }
    QString head() const { return gitOutput(work, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}); }

    void create(const QString &folder, const QString &seed)
    {
        work = folder + QStringLiteral("/work");
        bare = folder + QStringLiteral("/catalog.git");
        // The working folder must not exist yet, or cp would put the seed inside it instead of
        // making it the copy.
        QCOMPARE(run(QStringLiteral("cp"), {QStringLiteral("-R"), seed, work}), 0);
        QCOMPARE(git(work, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")}), 0);
        QCOMPARE(git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("--bare"), QStringLiteral("-b"),
                              QStringLiteral("main"), bare}),
                 0);
        commitAll();
    }

    void commitAll()
    {
        // -A stages deletions too. Something must have changed since the last commit, because git
        // commit fails when there is nothing to record.
        QCOMPARE(git(work, {QStringLiteral("add"), QStringLiteral("-A")}), 0);
        QCOMPARE(git(work, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Catalog")}), 0);
        // Pushes to the path directly, so no remote has to be configured.
        QCOMPARE(git(work, {QStringLiteral("push"), QStringLiteral("-q"), bare, QStringLiteral("main")}), 0);
    }
};

// An executable ~/.npm-global/bin/skills in the current test home, where the
// core's package links its skills program; returns it shell-quoted, as the
// command lines name it.
inline QString installSkillsProgram()
{
    const QString path = HomeDirectory::filePath(QStringLiteral(".npm-global/bin/skills"));
    write(path, "#!/bin/sh\nexit 0\n");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Each quote inside the path closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    return QLatin1Char('\'') + QString(path).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

inline QString shippedCatalog()
{
    // The macro must expand to a string literal, since it is joined with the path at compile time.
    return QStringLiteral(ZORVATH_SOURCE_DIR "/resources/BundledSkillCatalog");
}

} // namespace SkillFixtures
