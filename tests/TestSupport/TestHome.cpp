/*
 * Redirects the home folder for the whole process on construction and puts it back on destruction;
 * the file helpers resolve relative paths against the temporary folder. The override and the
 * environment are process-wide, so the lifetimes of two homes must not overlap.
 */
#include "TestHome.h"

#include "Platform/HomeDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TestHome::TestHome()
    : m_previousHome(qgetenv("HOME"))
{
    if (!m_dir.isValid())
        qFatal("TestHome: could not create a temporary folder");
    HomeDirectory::setOverride(m_dir.path());
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    // Jobs the stand-in launchctl loads for this test end when the test process does.
    qputenv("LAUNCHCTL_STANDIN_OWNER_PID", QByteArray::number(QCoreApplication::applicationPid()));
}

TestHome::~TestHome()
{
    // This body runs before m_dir is destroyed, so nothing points at the folder any more when it
    // is deleted.
    HomeDirectory::clearOverride();
    qputenv("HOME", m_previousHome);
}

QString TestHome::path() const
{
    return m_dir.path();
}

QString TestHome::filePath(const QString &relativePath) const
{
    return QDir(m_dir.path()).filePath(relativePath);
}

QString TestHome::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString target = filePath(relativePath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // A short write counts as a failure too, and qFatal ends the test process, so callers always
    // get a complete file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("TestHome: could not write %s", qPrintable(target));
    return target;
}

void TestHome::installFakeCore(const QByteArray &packageJson) const
{
    const QString command = writeFile(QStringLiteral(".npm-global/bin/orvane"), "#!/bin/sh\necho 1.2.3\n");
    // A newly written file has no execute bit, and without it the command could not be started.
    QFile::setPermissions(command, QFile::permissions(command) | QFile::ExeOwner);
    writeFile(QStringLiteral(".npm-global/lib/node_modules/orvane/package.json"), packageJson);
    writeFile(QStringLiteral(".npm-global/lib/node_modules/orvane/dist/cli.mjs"), "");
    // The empty file is there only so that the node_modules folder exists.
    writeFile(QStringLiteral(".npm-global/lib/node_modules/orvane/node_modules/.keep"), "");
    writeFile(QStringLiteral(".orvane/orvane.json"), "{}");
}

void TestHome::placeUserFoldersIn(const QTemporaryDir &folder)
{
    // The variable's name doubles as the subfolder's name, and nothing here restores the old
    // values.
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, folder.filePath(QString::fromLatin1(variable)).toLocal8Bit());
}

QByteArray TestHome::readFile(const QString &relativePath) const
{
    QFile file(filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
