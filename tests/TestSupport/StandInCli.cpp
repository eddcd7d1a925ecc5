/*
 * Builds a folder tree of symbolic links in the test's home and changes this process's PATH, which
 * child processes started later inherit. The constructor does all of this and the destructor puts
 * PATH back; the links stay in the home. The TestHome is held by reference and must outlive the
 * object.
 */
#include "StandInCli.h"

#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

StandInCli::StandInCli(const TestHome &home)
    : m_home(home)
    , m_previousPath(qgetenv("PATH"))
    , m_jobs(home)
{
    // QFile::link() creates no folders, so the parents have to exist first.
    QDir().mkpath(home.filePath(QStringLiteral(".npm-global/lib/node_modules")));
    QDir().mkpath(home.filePath(QStringLiteral(".npm-global/bin")));
    QFile::link(coreSourceFolder(), home.filePath(QStringLiteral(".npm-global/lib/node_modules/orvane")));
    // A relative target is resolved from the link's own folder, bin, and so leads through the
    // orvane link made above.
    QFile::link(QStringLiteral("../lib/node_modules/orvane/orvane.mjs"), cliPath());
    QFile::link(QStringLiteral("../lib/node_modules/orvane/skills.mjs"), home.filePath(QStringLiteral(".npm-global/bin/skills")));
    qputenv("PATH", QFile::encodeName(launchctlFolder()) + ':' + m_previousPath);
}

StandInCli::~StandInCli()
{
    qputenv("PATH", m_previousPath);
}

QString StandInCli::cliPath() const
{
    return m_home.filePath(QStringLiteral(".npm-global/bin/orvane"));
}

QString StandInCli::entryScriptPath() const
{
    return m_home.filePath(QStringLiteral(".npm-global/lib/node_modules/orvane/orvane.mjs"));
}

bool StandInCli::linkDedicatedNode() const
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return false;
    QDir().mkpath(m_home.filePath(QStringLiteral(".orvane/node/bin")));
    // Also false when something already exists at that path, as on a second call.
    return QFile::link(node, m_home.filePath(QStringLiteral(".orvane/node/bin/node")));
}

QString StandInCli::coreSourceFolder()
{
    // The macro must be a string literal, since it is joined to the path at compile time.
    return QStringLiteral(ZORVATH_SOURCE_DIR "/tools/orvane-core");
}

QString StandInCli::launchctlFolder()
{
    return QStringLiteral(ZORVATH_SOURCE_DIR "/tools/launchctl");
}

bool StandInCli::isAvailable()
{
    return QFileInfo::exists(coreSourceFolder() + QStringLiteral("/orvane.mjs"))
        && QFileInfo::exists(coreSourceFolder() + QStringLiteral("/node_modules/ws"))
        && QFileInfo(launchctlFolder() + QStringLiteral("/launchctl")).isExecutable()
        && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty();
}
