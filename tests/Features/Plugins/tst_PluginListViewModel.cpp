/*
 * Drives PluginListViewModel with a fake command runner and checks the command lines, time-outs,
 * messages, busy marks and lists that come out. A test sets answer to give results at once, or
 * hold to keep commands pending until finishHeld supplies a result, which is how overlaps are
 * staged. init gives each test a new home folder, core and model, and the model's message
 * callbacks fill two lists that the tests read. The catalog test also passes its sync lines to
 * bash and git for real, against repositories in the temporary folder.
 */
#include "FakeCatalogCore.h"

#include "Core/Install/BundledResources.h"
#include "Features/Plugins/Services/PluginCatalogRepository.h"
#include "Features/Plugins/Services/PluginCatalogService.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"
#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ShellResult)

namespace {

// Strips terminal colour codes, so that ESC[31mError becomes Error. The doubled backslashes are
// for C++; the shell sees single ones.
const QString sed = u" | sed 's/\\x1b\\[[0-9;]*m//g'"_s;
// The tests recognise a reload by this exact line, so a change to the model's listing command has
// to be made here too.
const QString listLine = u"orvane plugins list --json 2>&1"_s + sed;

// By default the source names the same folder as the id: x gives "global:x/index.js". A test that
// needs the two to differ passes its own source. The "Chan " prefix shows whether a message uses
// the channel or the id.
PluginInfo plugin(const QString &pluginId, PluginOrigin origin = PluginOrigin::Global, const QString &source = {})
{
    PluginInfo info;
    info.id = QUuid::createUuid();
    info.pluginId = pluginId;
    info.channel = u"Chan "_s + pluginId;
    info.enabled = true;
    info.origin = origin;
    info.source = source.isEmpty() ? u"global:"_s + pluginId + u"/index.js"_s : source;
    return info;
}

// The title differs from the other names, so a message with "weather title" proves that
// displayName was used. relativePath is the part of the clone that the install line points to.
PluginCatalogItem catalogItem(const QString &name, bool installable)
{
    PluginCatalogItem item;
    item.id = item.name = item.orvanePluginID = name;
    item.displayName = name + u" title"_s;
    item.relativePath = u"plugins/"_s + name;
    item.isOrvaneInstallable = installable;
    return item;
}

// The id goes into the JSON without escaping, so it must hold no quote or backslash.
QString listing(const QString &pluginId)
{
    return u"{\"plugins\": [{\"id\": \""_s + pluginId + u"\", \"enabled\": true}]}"_s;
}

// Runs a line in bash for real, as the login shell would.
ShellResult runInShell(const QString &line)
{
    QProcess process;
    // The whole line is a single argument, so bash itself handles its quotes, pipes and groups.
    // That makes a quoting error in the model's line show up.
    process.start(u"/bin/bash"_s, {u"-c"_s, line});
    process.waitForFinished(60000);
    // Standard output alone is read; the model's lines send error output there with 2>&1.
    return ShellResult{QString::fromUtf8(process.readAllStandardOutput()).trimmed(), process.exitCode(), false};
}

// The identity is passed with -c, ahead of the subcommand as git requires, so that commits work on
// a machine without a git configuration. Returns git's exit code, 0 on success.
int git(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(u"git"_s, QStringList{u"-c"_s, u"user.name=T"_s, u"-c"_s, u"user.email=t@t.invalid"_s} + arguments);
    process.waitForFinished(60000);
    return process.exitCode();
}

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    // The target already exists at this point, so copying the folder by its bare name would nest
    // it inside. The "/." copies its contents instead, hidden entries included.
    QProcess::execute(u"cp"_s, {u"-R"_s, from + u"/."_s, to});
}

} // namespace

// Every plugin command line, its outcome rule, its messages and the reload after it.
class tst_PluginListViewModel : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_home;
    // Stands before m_model, and so do the message lists. Members are destroyed in reverse order,
    // so the model goes before the objects that its callbacks use.
    FakeCatalogCore m_core;
    QStringList m_successes;
    QStringList m_errors;
    std::unique_ptr<PluginListViewModel> m_model;

    PluginListViewModel &model() { return *m_model; }

private Q_SLOTS:
    void init()
    {
        // The quote and the blank in the path make each command that contains the home folder
        // prove its quoting. The random part keeps the tests apart, as they share m_dir.
        m_home = m_dir.filePath(u"it's home %1"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QDir().mkpath(m_home);
        // Set before the model is made, so that it starts out with the test folder and not with
        // the user's own home.
        HomeDirectory::setOverride(m_home);
        // Names a folder that is not created, so by default there is no shipped catalog.
        // catalogStates sets a filled one itself, while the first-load test relies on its absence.
        BundledResources::setDirectoryOverride(m_dir.filePath(u"no-resources"_s));
        // Drops the calls, answers and holds of the test before. This has to come before runner()
        // is taken for the new model.
        m_core = FakeCatalogCore();
        m_successes.clear();
        m_errors.clear();
        CoreCommandOperations operations;
        operations.runCommand = m_core.runner();
        operations.showSuccess = [this](const QString &message) { m_successes.append(message); };
        operations.showError = [this](const QString &message) { m_errors.append(message); };
        m_model = std::make_unique<PluginListViewModel>(std::move(operations));
    }

    void cleanup()
    {
        // The model goes first, while the overrides still hold, so that it cannot reach the real
        // home folder on its way out.
        m_model.reset();
        HomeDirectory::clearOverride();
        BundledResources::clearDirectoryOverride();
        // Environment variables belong to the whole process. Without this, the repository set by
        // catalogStates would carry over to the tests that follow, also when that test fails
        // halfway.
        qunsetenv(PluginCatalogRepository::environmentVariable);
    }

    void listingParsesSortsAndPublishes()
    {
        m_core.answer = [](const QString &) {
            return FakeCatalogCore::exited(u"{\"plugins\": [{\"id\": \"b\", \"enabled\": false}, {\"id\": \"z\", \"enabled\": true}, "
                                          "{\"id\": \"a\", \"enabled\": false}]}"_s,
                                          0);
        };
        QSignalSpy loading(&model(), &PluginListViewModel::isLoadingPluginsChanged);
        // Runs the event loop until the coroutine has ended, so the checks below see its final
        // state.
        QCoro::waitFor(model().loadPlugins());
        QCOMPARE(m_core.calls.size(), 1);
        QCOMPARE(m_core.calls.first().line, listLine);
        QCOMPARE(m_core.calls.first().timeout, 30.0);
        QStringList ids;
        for (const PluginInfo &p : model().plugins())
            ids.append(p.pluginId);
        // The listing gave b (off), z (on), a (off). Enabled plugins come first, then the rest by
        // name.
        QCOMPARE(ids, (QStringList{u"z"_s, u"a"_s, u"b"_s}));
        // One change when loading starts and one when it ends.
        QCOMPARE(loading.count(), 2);
        QVERIFY(!model().isLoadingPlugins());
    }

    void everyActionRunsItsLineThenReloads_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("timeout");
        // A single quote cannot stand inside a single-quoted shell word, so the word is closed, an
        // escaped quote added and the word opened again: it's id becomes 'it'\''s id'.
        const QString id = u"'it'\\''s id'"_s;
        QTest::newRow("enable") << 0 << u"orvane plugins enable "_s + id + u" 2>&1"_s << 30.0;
        QTest::newRow("disable") << 1 << u"orvane plugins disable "_s + id + u" 2>&1"_s << 30.0;
        QTest::newRow("update") << 2 << u"orvane plugins update "_s + id + u" 2>&1"_s << 120.0;
        QTest::newRow("update all") << 3 << u"orvane plugins update --all 2>&1"_s << 120.0;
        // The && prints the marker only if the core's command exited with 0, so the marker stands
        // for the whole outcome. The install lines work the same way.
        QTest::newRow("uninstall") << 4
                                   << u"orvane plugins uninstall "_s + id
                                          + u" --force 2>&1 && echo __ORVANE_PLUGIN_UNINSTALL_OK__"_s
                                   << 30.0;
        QTest::newRow("install by package")
            << 5 << u"orvane plugins install '@s/it'\\''s' 2>&1 && echo __ORVANE_PLUGIN_INSTALL_OK__"_s << 120.0;
        QTest::newRow("install linked folder")
            << 6 << u"orvane plugins install '/src/it'\\''s dir' --link 2>&1 && echo __ORVANE_PLUGIN_INSTALL_OK__"_s << 120.0;
        // Runs through npx and not through the core. The -y keeps npx from asking before it
        // fetches the package, which nobody could answer here.
        QTest::newRow("weixin") << 7 << u"npx -y @tencent-weixin/orvane-weixin-cli@latest install 2>&1"_s << 120.0;
    }

    void everyActionRunsItsLineThenReloads()
    {
        QFETCH(int, action);
        QFETCH(QString, line);
        QFETCH(double, timeout);
        const PluginInfo target = plugin(u"it's id"_s);
        QSignalSpy performing(&model(), &PluginListViewModel::isPerformingActionChanged);
        // The numbers match the action column of the data rows; a new row needs a case here, or it
        // ends up in the default branch.
        switch (action) {
        case 0: QCoro::waitFor(model().enablePlugin(target)); break;
        case 1: QCoro::waitFor(model().disablePlugin(target)); break;
        case 2: QCoro::waitFor(model().updatePlugin(target)); break;
        case 3: QCoro::waitFor(model().updateAllPlugins()); break;
        case 4: QCoro::waitFor(model().uninstallPlugin(target)); break;
        case 5: QCoro::waitFor(model().installPluginAndReturnSuccess(u"@s/it's"_s, false)); break;
        case 6: QCoro::waitFor(model().installPluginAndReturnSuccess(u"/src/it's dir"_s, true)); break;
        default: QCoro::waitFor(model().installWeixinPlugin()); break;
        }
        // Comparing the full list also proves that nothing else ran: one action, then one reload.
        QCOMPARE(m_core.lines(), (QStringList{line, listLine}));
        QCOMPARE(m_core.calls.first().timeout, timeout);
        // Two changes mean that the mark went on once and off once, without dropping between the
        // command and the reload.
        QCOMPARE(performing.count(), 2);
        QVERIFY(!model().isPerformingAction());
    }

    // Commands judged without a sentinel succeed only when they exit 0 in time.
    void exitStatusDecidesEnableAndTheOthers_data()
    {
        QTest::addColumn<ShellResult>("result");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("plain success") << FakeCatalogCore::exited(u"Plugin x enabled"_s, 0) << true;
        QTest::newRow("empty output, exit 0") << FakeCatalogCore::exited(QString(), 0) << true;
        // The word "errors" in the text does not count as a failure when the exit code is 0.
        QTest::newRow("0 errors in a good output") << FakeCatalogCore::exited(u"Checked: 0 errors"_s, 0) << true;
        QTest::newRow("no output at all") << FakeCatalogCore::exited(std::nullopt, -1) << false;
        // The time-out mark outweighs the exit code: this result carries 0 and still fails.
        QTest::newRow("time-out") << FakeCatalogCore::exited(u"working"_s, 0, true) << false;
        QTest::newRow("command not found") << FakeCatalogCore::exited(u"zsh: command not found: orvane"_s, 127) << false;
        QTest::newRow("core error") << FakeCatalogCore::exited(u"Error: plugin not found: x"_s, 1) << false;
    }

    void exitStatusDecidesEnableAndTheOthers()
    {
        QFETCH(ShellResult, result);
        QFETCH(bool, succeeds);
        // Listings are answered apart from the tested result, so that a failing reload cannot
        // disturb the message counts below.
        m_core.answer = [result](const QString &line) {
            return line.startsWith(u"orvane plugins list"_s) ? FakeCatalogCore::exited(u"{\"plugins\": []}"_s, 0) : result;
        };
        const PluginInfo target = plugin(u"x"_s);
        QCoro::waitFor(model().enablePlugin(target));
        QCoro::waitFor(model().updateAllPlugins());
        QCoro::waitFor(model().installWeixinPlugin());
        // Three actions ran, each judged by the same result, so there are three messages of one
        // kind and none of the other.
        QCOMPARE(m_successes.size(), succeeds ? 3 : 0);
        QCOMPARE(m_errors.size(), succeeds ? 0 : 3);
        if (succeeds)
            QCOMPARE(m_successes.first(), u"Chan x enabled."_s);
        else
            QVERIFY(m_errors.first().startsWith(u"Could not enable Chan x: "_s));
    }

    // The message comes with the list that shows the change, not a listing earlier.
    void theMessageWaitsForTheReloadedList()
    {
        // Holding just the listing lets the disable command finish, which stops the model between
        // the change and the list that shows it.
        m_core.hold = [](const QString &line) { return line == listLine; };
        // The coroutine runs up to its first wait when called. Its task is kept so that it can be
        // awaited after the held listing is released.
        auto disabling = model().disablePlugin(plugin(u"x"_s));
        QTRY_COMPARE(m_core.heldCount(), 1);
        QVERIFY(m_successes.isEmpty());
        QVERIFY(model().isPerformingAction());
        m_core.finishHeld(0, FakeCatalogCore::exited(u"{\"plugins\": [{\"id\": \"x\", \"enabled\": false}]}"_s, 0));
        QCoro::waitFor(std::move(disabling));
        QCOMPARE(m_successes.size(), 1);
        QVERIFY(!model().plugins().first().enabled);
        QVERIFY(!model().isPerformingAction());
    }

    // The npm output has three lines, and none of its text may reach the user. The core's own
    // errors, by contrast, are shown as part of the message.
    void weixinFailureIsOneLine()
    {
        m_core.answer = [](const QString &line) {
            return line == listLine ? FakeCatalogCore::exited(u"{\"plugins\": []}"_s, 0)
                                    : FakeCatalogCore::exited(u"npm error code E404\nnpm error 404 Not Found\nnpm error A complete log"_s, 1);
        };
        QCoro::waitFor(model().installWeixinPlugin());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!m_errors.first().contains(u"npm"_s));
        QVERIFY(!m_errors.first().contains(u'\n'));
    }

    void sentinelDecidesInstallsAndUninstall()
    {
        m_core.answer = [](const QString &line) {
            if (line.startsWith(u"orvane plugins list"_s))
                return FakeCatalogCore::exited(u"{\"plugins\": []}"_s, 0);
            // Exit code 0 without the marker is a failure. The blanks and the line break around
            // the text are gone from the message below.
            return FakeCatalogCore::exited(u"  Error: package not found in the offline store: x\n"_s, 0);
        };
        QVERIFY(!QCoro::waitFor(model().installPluginAndReturnSuccess(u"x"_s, false)));
        QCOMPARE(m_errors.last(), u"Could not install the plugin: Error: package not found in the offline store: x"_s);
        // A failed install reloads the list as well, in contrast to a failed install from the
        // catalog.
        QCOMPARE(m_core.lines().last(), listLine);

        // Answers the reload too. Without any output there is no text to quote, so the message
        // ends in "Unknown error".
        m_core.answer = [](const QString &) { return FakeCatalogCore::exited(std::nullopt, -1); };
        QCoro::waitFor(model().uninstallPlugin(plugin(u"y"_s)));
        QCOMPARE(m_errors.last(), u"Could not uninstall Chan y: Unknown error"_s);

        // The marker counts although other output stands before it.
        m_core.answer = [](const QString &) { return FakeCatalogCore::exited(u"Installed plugin x (1)\n__ORVANE_PLUGIN_INSTALL_OK__"_s, 0); };
        QVERIFY(QCoro::waitFor(model().installPluginAndReturnSuccess(u"x"_s, false)));
        QCOMPARE(m_successes.last(), u"Plugin installed."_s);
    }

    // An unknown origin is refused like a bundled one. A refusal starts no command at all, not
    // even a reload, so the call list stays empty.
    void refusalsRunNothing()
    {
        QCoro::waitFor(model().uninstallPlugin(plugin(u"telegram"_s, PluginOrigin::Bundled)));
        QCoro::waitFor(model().uninstallPlugin(plugin(u"odd"_s, PluginOrigin::Unknown)));
        QCoro::waitFor(model().installCatalogPlugin(catalogItem(u"docs"_s, false)));
        QVERIFY(m_core.calls.isEmpty());
        QCOMPARE(m_errors, (QStringList{u"Plugins that come with the core cannot be uninstalled."_s,
                                        u"Plugins that come with the core cannot be uninstalled."_s,
                                        u"docs title cannot be installed into the core."_s}));
        QVERIFY(!model().isPerformingAction());
    }

    void catalogInstallRunsOneAtATimeFromTheClone()
    {
        m_core.hold = [](const QString &line) { return line.startsWith(u"(orvane plugins install"_s); };
        auto first = model().installCatalogPlugin(catalogItem(u"weather"_s, true));
        // The name is set before the first wait, so it can be read as soon as the call returns. It
        // is also what turns away the second install.
        QCOMPARE(model().installingCatalogPluginName(), std::optional<QString>(u"weather"_s));
        // Ends at once, with no command and no queueing: memo has to be asked for again later.
        QCoro::waitFor(model().installCatalogPlugin(catalogItem(u"memo"_s, true)));
        QCOMPARE(m_core.calls.size(), 1);
        // The parentheses matter because a pipe binds tighter than &&: without them sed would
        // clean only the output of echo. The quote in the home path appears as '\'' again.
        QCOMPARE(m_core.calls.first().line, u"(orvane plugins install '"_s + QString(m_home).replace(u"'"_s, u"'\\''"_s)
                                                + u"/.orvane/quorvax-plugins-catalog/plugins/weather' 2>&1 && echo "
                                                  "__ORVANE_PLUGIN_INSTALL_OK__)"_s + sed);
        QCOMPARE(m_core.calls.first().timeout, 180.0);
        // Catalog installs have a mark of their own, the name of the item, and leave the general
        // one alone.
        QVERIFY(!model().isPerformingAction());

        // Exit code 0 but no marker, so this counts as a failure, and the output becomes the
        // reason in the message.
        m_core.finishHeld(0, FakeCatalogCore::exited(u"oops"_s, 0));
        QTRY_VERIFY(!model().installingCatalogPluginName());
        QCOMPARE(m_errors, QStringList{u"Could not install weather title: oops"_s});
        QCOMPARE(m_core.calls.size(), 1); // a failed catalog install does not reload

        auto second = model().installCatalogPlugin(catalogItem(u"memo"_s, true));
        // The index counts the commands still held. The first install has left that list, so memo
        // is at 0.
        m_core.finishHeld(0, FakeCatalogCore::exited(u"__ORVANE_PLUGIN_INSTALL_OK__"_s, 0));
        QTRY_COMPARE(m_successes, QStringList{u"memo title installed."_s});
        // The reload has been asked for by the time the message appears.
        QCOMPARE(m_core.lines().last(), listLine);
    }

    void overlappingActionsKeepTheMarkUntilTheLastEnds()
    {
        // Listings pass through, so the reload after the first action can finish while the second
        // action is still held.
        m_core.hold = [](const QString &line) { return !line.startsWith(u"orvane plugins list"_s); };
        auto enable = model().enablePlugin(plugin(u"a"_s));
        auto disable = model().disablePlugin(plugin(u"b"_s));
        QVERIFY(model().isPerformingAction());
        m_core.finishHeld(0, FakeCatalogCore::exited(QString(), 0));
        QTRY_COMPARE(m_successes.size(), 1);
        // Two actions and the reload of the first make three calls. Waiting for them ensures that
        // the check of the mark comes after that reload began.
        QTRY_COMPARE(m_core.calls.size(), 3);
        // The first action has reported success, but b is still running. A plain on/off value
        // cleared by the first action would fail here.
        QVERIFY(model().isPerformingAction());
        m_core.finishHeld(0, FakeCatalogCore::exited(QString(), 0));
        QTRY_VERIFY(!model().isPerformingAction());
    }

    void anOlderListingFinishingLateIsDropped()
    {
        m_core.hold = [](const QString &) { return true; };
        auto older = model().loadPlugins();
        auto newer = model().loadPlugins();
        // Both listings are held, the older at 0 and the newer at 1. Finishing the newer one first
        // creates the late arrival.
        m_core.finishHeld(1, FakeCatalogCore::exited(listing(u"new"_s), 0));
        QTRY_COMPARE(model().plugins().size(), 1);
        QCOMPARE(model().plugins().first().pluginId, u"new"_s);
        // The newer list is already shown, yet loading goes on until the older listing has ended
        // too.
        QVERIFY(model().isLoadingPlugins());
        m_core.finishHeld(0, FakeCatalogCore::exited(listing(u"old"_s), 0));
        QTRY_VERIFY(!model().isLoadingPlugins());
        QCOMPARE(model().plugins().first().pluginId, u"new"_s);
    }

    void uninstallRemovesTheLeftoverWithoutFollowingLinks()
    {
        m_core.answer = [](const QString &line) {
            return FakeCatalogCore::exited(line.startsWith(u"orvane plugins list"_s) ? u"{\"plugins\": []}"_s
                                                                                     : u"__ORVANE_PLUGIN_UNINSTALL_OK__"_s,
                                          0);
        };
        const QString extensions = QDir(m_home).filePath(u".orvane/extensions"_s);
        QDir().mkpath(extensions + u"/folder/lib"_s);
        // Opening for writing creates an empty file, which is closed when the temporary object
        // goes at the end of the statement.
        QFile(extensions + u"/folder/lib/index.js"_s).open(QIODevice::WriteOnly);
        const QString target = m_dir.filePath(u"users-own-folder"_s);
        QDir().mkpath(target);
        QFile(target + u"/keep.txt"_s).open(QIODevice::WriteOnly);
        // The link leads out of the extensions folder. Uninstalling must take away the link and
        // leave keep.txt in the folder behind it.
        QVERIFY(QFile::link(target, extensions + u"/linked"_s));
        QFile(extensions + u"/plain-file"_s).open(QIODevice::WriteOnly);

        QCoro::waitFor(model().uninstallPlugin(plugin(u"folder"_s)));
        // No folder is called other-id. The leftover is found through the source, where
        // "global:linked/index.js" gives linked.
        QCoro::waitFor(model().uninstallPlugin(plugin(u"other-id"_s, PluginOrigin::Global, u"global:linked/index.js"_s)));
        // Nothing is left on disk for this id, and that counts as a success.
        QCoro::waitFor(model().uninstallPlugin(plugin(u"gone"_s)));
        // A leftover that is neither a folder nor a link stays in place. The uninstall is then
        // reported as an error, with the reason.
        QCoro::waitFor(model().uninstallPlugin(plugin(u"plain-file"_s)));

        QVERIFY(!QFileInfo::exists(extensions + u"/folder"_s));
        // Asks about the link itself, because exists() follows a link and would answer for its
        // target.
        QVERIFY(!QFileInfo(extensions + u"/linked"_s).isSymLink());
        QVERIFY(QFileInfo::exists(target + u"/keep.txt"_s));
        QVERIFY(QFileInfo::exists(extensions + u"/plain-file"_s));
        // Messages show the channel in a readable form: "Chan other-id" becomes "Chan other ID"
        // and "Chan plain-file" becomes "Chan plain File".
        QCOMPARE(m_successes, (QStringList{u"Chan folder uninstalled."_s, u"Chan other ID uninstalled."_s,
                                           u"Chan gone uninstalled."_s}));
        QCOMPARE(m_errors, QStringList{u"Chan plain File was uninstalled, but its files could not be removed: "
                                       "The file could not be read."_s});
        // The core did uninstall the plugin, so the list is reloaded even though its file stayed
        // behind.
        QCOMPARE(m_core.lines().last(), listLine);
    }

    // Seeded without sync; forced syncs that fail keep catalog and folder; a
    // clone replaces the seeded copy; a catalog that cannot be read shows why.
    void catalogStates()
    {
        const QString resources = m_dir.filePath(u"resources-%1"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        // Works on a copy, so the source tree stays untouched. The path comes from a macro that
        // the build has to define as a string.
        copyTree(QStringLiteral(ZORVATH_SOURCE_DIR "/resources/BundledPluginCatalog"), resources + u"/BundledPluginCatalog"_s);
        BundledResources::setDirectoryOverride(resources);
        m_core.answer = [](const QString &line) {
            if (line.startsWith(u"orvane plugins list"_s))
                return FakeCatalogCore::exited(u"{\"plugins\": []}"_s, 0);
            // Anything but a listing, here the sync lines, runs for real, so git and the file
            // system decide the outcome.
            return runInShell(line);
        };

        QCoro::waitFor(model().loadPluginMarket(false));
        // The listing is the single command, so the four items came from the shipped copy without
        // a sync. The second load below adds one more listing and again no sync.
        QCOMPARE(m_core.lines(), QStringList{listLine});
        QCOMPARE(model().pluginCatalog().size(), 4);
        QVERIFY(model().hasLoadedPluginCatalog());
        QVERIFY(!model().pluginCatalogError());
        QCoro::waitFor(model().loadPluginMarket(false));
        QCOMPARE(m_core.lines(), (QStringList{listLine, listLine}));

        const QString catalog = PluginCatalogService::workingCopy().catalogPath();
        // A local address without a repository makes git fail quickly and without a network.
        qputenv(PluginCatalogRepository::environmentVariable, "file:///nowhere/missing.git");
        QCoro::waitFor(model().loadPluginMarket(true));
        // Calls 0 and 1 were the listings of the two loads above, so the sync is at 2.
        QVERIFY(m_core.lines().at(2).startsWith(u"(mkdir -p "_s));
        QCOMPARE(m_core.calls.at(2).timeout, 120.0);
        QVERIFY(m_core.lines().at(2).endsWith(u" && echo __ORVANE_PLUGIN_SYNC_OK__) 2>&1"_s + sed));
        QVERIFY(model().pluginCatalogError() && model().pluginCatalogError()->contains(u"missing.git"_s));
        QCOMPARE(model().pluginCatalog().size(), 4);
        QVERIFY(model().hasLoadedPluginCatalog());
        QVERIFY(QFileInfo::exists(catalog + u"/plugins/weather-tools/orvane.plugin.json"_s));
        QVERIFY(!model().isLoadingPluginCatalog());

        // With no output there is no git error to show, so a general message takes its place.
        m_core.answer = [](const QString &line) {
            return line.startsWith(u"orvane plugins list"_s) ? FakeCatalogCore::exited(u"{\"plugins\": []}"_s, 0)
                                                               : FakeCatalogCore::exited(std::nullopt, -1);
        };
        QCoro::waitFor(model().loadPluginMarket(true));
        QCOMPARE(model().pluginCatalogError(), std::optional<QString>(u"Could not refresh the plugin catalog."_s));
        QCOMPARE(model().pluginCatalog().size(), 4);

        const QString work = m_dir.filePath(u"work-%1"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        copyTree(resources + u"/BundledPluginCatalog"_s, work);
        QFile manifest(work + u"/plugins/weather-tools/orvane.plugin.json"_s);
        QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The changed title is how the test tells the cloned catalog from the seeded one; both
        // hold four items.
        manifest.write(R"({"id": "weather-tools", "displayName": "Weather From Git"})");
        manifest.close();
        // Names the branch, so that the later push to main works whatever default the machine has.
        QCOMPARE(git(work, {u"init"_s, u"-q"_s, u"-b"_s, u"main"_s}), 0);
        QCOMPARE(git(work, {u"add"_s, u"-A"_s}), 0);
        QCOMPARE(git(work, {u"commit"_s, u"-q"_s, u"-m"_s, u"Catalog"_s}), 0);
        const QString bare = work + u".git"_s;
        // By default git refuses a push to the checked-out branch of a normal repository, so the
        // clone source is a bare one.
        QCOMPARE(git(m_dir.path(), {u"clone"_s, u"-q"_s, u"--bare"_s, work, bare}), 0);
        qputenv(PluginCatalogRepository::environmentVariable, QUrl::fromLocalFile(bare).toEncoded());
        m_core.answer = [](const QString &line) {
            if (line.startsWith(u"orvane plugins list"_s))
                return FakeCatalogCore::exited(u"{\"plugins\": []}"_s, 0);
            return runInShell(line);
        };
        QCoro::waitFor(model().loadPluginMarket(true));
        QVERIFY2(!model().pluginCatalogError(), qPrintable(model().pluginCatalogError().value_or(QString())));
        // The seeded copy was made of plain files; a .git folder shows that a real clone has taken
        // its place.
        QVERIFY(QFileInfo(catalog + u"/.git"_s).isDir());
        QCOMPARE(model().pluginCatalog().size(), 4);
        QCOMPARE(model().pluginCatalog().first().displayName, u"Weather From Git"_s);

        // Git does not track empty folders, so the plugins folder is missing from the next
        // checkout.
        QCOMPARE(git(work, {u"rm"_s, u"-r"_s, u"-q"_s, u"plugins"_s}), 0);
        QCOMPARE(git(work, {u"commit"_s, u"-q"_s, u"-m"_s, u"No plugins"_s}), 0);
        QCOMPARE(git(work, {u"push"_s, u"-q"_s, bare, u"main"_s}), 0);
        QCoro::waitFor(model().loadPluginMarket(true));
        // This sync succeeds, but its result cannot be read. In contrast to a failed sync, the
        // list is emptied and the catalog counts as not loaded.
        QCOMPARE(model().pluginCatalogError(), std::optional<QString>(u"Plugin catalog is missing the plugins directory."_s));
        QVERIFY(model().pluginCatalog().isEmpty());
        QVERIFY(!model().hasLoadedPluginCatalog());
    }

    void withoutShippedCatalogAFirstLoadClones()
    {
        m_core.answer = [](const QString &) { return FakeCatalogCore::exited(std::nullopt, -1); };
        QCoro::waitFor(model().loadPluginMarket(false));
        // Even without force the load tries a sync, as there is nothing to seed from. The sync
        // fails here, and the installed list is read all the same.
        QCOMPARE(m_core.lines().size(), 2);
        QVERIFY(m_core.lines().first().startsWith(u"(mkdir -p "_s));
        QCOMPARE(m_core.lines().last(), listLine);
    }

    void aSecondCatalogLoadWhileOneRunsDoesNothing()
    {
        m_core.hold = [](const QString &line) { return line.startsWith(u"(mkdir"_s); };
        auto first = model().loadPluginMarket(true);
        QVERIFY(model().isLoadingPluginCatalog());
        // Attached after the first load has begun, so it counts just what the second call does.
        // That call must not clear or set the error of the one still running.
        QSignalSpy errors(&model(), &PluginListViewModel::pluginCatalogErrorChanged);
        QCoro::waitFor(model().loadPluginMarket(true));
        QCOMPARE(m_core.calls.size(), 1);
        QCOMPARE(errors.count(), 0);
        // Git's own text becomes the error unchanged when the sync exits with another code than 0.
        m_core.finishHeld(0, FakeCatalogCore::exited(u"fatal: offline"_s, 128));
        QTRY_VERIFY(!model().isLoadingPluginCatalog());
        QCOMPARE(model().pluginCatalogError(), std::optional<QString>(u"fatal: offline"_s));
    }
};

QTEST_GUILESS_MAIN(tst_PluginListViewModel)
#include "tst_PluginListViewModel.moc"
