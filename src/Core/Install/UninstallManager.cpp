/*
 * Uninstalling runs as one coroutine in a fixed order: unload the launchd agent, let npm remove
 * the package, then delete the remaining files and the PATH block on a worker thread. The order
 * matters because launchctl is given the plist and npm runs from the app's own Node folder, and
 * the last step deletes both. Neither command's result is looked at, so the deletions by path also
 * take what a failed or skipped npm run left behind.
 */
#include "UninstallManager.h"

#include "Core/Command/ProcessRunner.h"
#include "Core/Install/InstallerFiles.h"
#include "Core/Install/ShellProfile.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {
constexpr auto commandTimeout = std::chrono::seconds(60);

QString servicePropertyList()
{
    return HomeDirectory::filePath(QStringLiteral("Library/LaunchAgents/ai.orvane.gateway.plist"));
}

// Both the npm call and the deletions by path use this prefix, so they work on the same global
// install.
QString npmPrefix()
{
    return HomeDirectory::filePath(QStringLiteral(".npm-global"));
}

QCoro::Task<void> stopGateway()
{
    if (!QFileInfo::exists(servicePropertyList()))
        co_return;
    ProcessRequest request;
    request.program = QStringLiteral("launchctl");
    request.arguments = {QStringLiteral("unload"), servicePropertyList()};
    request.timeout = commandTimeout;
    co_await ProcessRunner::run(std::move(request));
}

QCoro::Task<void> npmUninstall()
{
    const QString npm = HomeDirectory::orvaneFilePath(QStringLiteral("node/bin/npm"));
    if (!QFileInfo::exists(npm))
        co_return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString inherited = environment.value(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    // npm is a script that looks up `node` on PATH, so the app's Node folder has to come first.
    // With PATH unset the value becomes that folder followed by ":/usr/bin".
    environment.insert(QStringLiteral("PATH"), HomeDirectory::orvaneFilePath(QStringLiteral("node/bin")) + QLatin1Char(':') + inherited);
    // npm reads `npm_config_*` variables as settings; this one points `-g` at our prefix instead
    // of the default one.
    environment.insert(QStringLiteral("npm_config_prefix"), npmPrefix());
    ProcessRequest request;
    request.program = npm;
    request.arguments = {QStringLiteral("rm"), QStringLiteral("-g"), QStringLiteral("orvane")};
    request.environment = environment;
    request.timeout = commandTimeout;
    co_await ProcessRunner::run(std::move(request));
}

// The Node installer's kept backup and unfinished stagings, matched by the names it gives them.
void removeRuntimeBackups()
{
    // Anchored at both ends: "node.bak-12" matches, while "node.bak-12.old" and "node.staging-" do
    // not and stay.
    static const QRegularExpression ours(QStringLiteral("^node\\.(bak|staging)-\\d+$"));
    const QDir orvane(HomeDirectory::orvaneDirectory());
    const QStringList names = orvane.entryList({QStringLiteral("node.*")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (ours.match(name).hasMatch())
            InstallerFiles::removePath(orvane.filePath(name));
    }
}

// Only our package and its link; the user's other global packages stay.
void removeInstalledFiles()
{
    const QString prefix = npmPrefix();
    InstallerFiles::removePath(prefix + QStringLiteral("/lib/node_modules/orvane"));
    InstallerFiles::removePath(prefix + QStringLiteral("/bin/orvane"));
    // "skills" is a general name, so it goes only if it is a link into our package. The check
    // reads the link's own target, so it still works though the package folder was removed above.
    const QFileInfo skills(prefix + QStringLiteral("/bin/skills"));
    if (skills.isSymLink() && skills.symLinkTarget().contains(QLatin1String("/node_modules/orvane/")))
        InstallerFiles::removePath(skills.filePath());
    // Inner folders come first, since a parent can only become empty after them; the last entry,
    // "", is the prefix itself.
    for (const char *folder : {"/lib/node_modules", "/lib", "/bin", ""})
        QDir().rmdir(prefix + QLatin1String(folder)); // only when empty
    InstallerFiles::removePath(HomeDirectory::orvaneFilePath(QStringLiteral("node")));
    removeRuntimeBackups();
    InstallerFiles::removePath(HomeDirectory::orvaneFilePath(QStringLiteral("logs")));
    InstallerFiles::removePath(HomeDirectory::orvaneFilePath(QStringLiteral("providers_preset.json")));
    InstallerFiles::removePath(servicePropertyList());
}

// Writes only when there is a text to read and `withoutPathBlock` returns a changed one, so other
// profiles are not rewritten.
void revertShellProfile(const QString &path)
{
    const auto text = ShellProfile::readText(path);
    if (!text)
        return;
    if (const auto reverted = ShellProfile::withoutPathBlock(*text))
        ShellProfile::writeText(path, *reverted);
}
}

namespace UninstallManager {

QStringList shellProfiles()
{
    return {HomeDirectory::filePath(QStringLiteral(".zshrc")), HomeDirectory::filePath(QStringLiteral(".bashrc")),
            HomeDirectory::filePath(QStringLiteral(".bash_profile"))};
}

QCoro::Task<void> uninstall()
{
    co_await stopGateway();
    co_await npmUninstall();
    // Deleting a whole runtime blocks, so it runs off the calling thread; the lambda captures
    // nothing that could go away meanwhile.
    QFuture<void> removing = QtConcurrent::run([] {
        removeInstalledFiles();
        for (const QString &profile : shellProfiles())
            revertShellProfile(profile);
    });
    co_await removing;
}

}
