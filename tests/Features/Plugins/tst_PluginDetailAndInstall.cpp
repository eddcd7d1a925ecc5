/*
 * Checks the rules behind the plugin detail card and the install sheet: which text the card shows,
 * which installed record it follows as the list changes, when installing is allowed and which
 * command is run. Most cases go straight to free or static functions. The last test wires objects
 * together: the sheet drives a PluginListViewModel, whose commands go to a FakeCatalogCore that
 * records them. Installing ends with the sheet's finished signal, so that test waits for it before
 * reading the record.
 */
#include "FakeCatalogCore.h"

#include "Features/Plugins/Models/PluginDetailDocumentation.h"
#include "Features/Plugins/State/PluginDetailInstalledState.h"
#include "Features/Plugins/ViewModels/InstallPluginSheetViewModel.h"
#include "Features/Plugins/ViewModels/PluginListViewModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Both enums are column types in the test tables, which store their cells by meta type.
Q_DECLARE_METATYPE(InstallMethod)
Q_DECLARE_METATYPE(PluginPreset)

namespace {

// Each call draws a new UUID, so comparing ids tells which record a lookup returned even when the
// plugin ids look alike.
PluginInfo listed(const QString &pluginId, const QString &channel)
{
    PluginInfo plugin;
    plugin.id = QUuid::createUuid();
    plugin.pluginId = pluginId;
    plugin.channel = channel;
    plugin.enabled = true;
    plugin.origin = PluginOrigin::Global;
    return plugin;
}

PluginCatalogItem catalogEntry(const QString &name)
{
    PluginCatalogItem item;
    // Id, name and plugin id share one text, so a lookup by any of these keys finds the same
    // entry.
    item.id = item.name = item.orvanePluginID = name;
    item.displayName = name;
    item.isOrvaneInstallable = true;
    return item;
}

} // namespace

// The detail card's documentation and installed record, and the install sheet's rules.
class tst_PluginDetailAndInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentationText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        // Headings and blank lines are skipped until the first ordinary line. "# Memo", the blank
        // line and "## About" go; from "Keeps notes." on everything stays, including the later "##
        // Use".
        QTest::newRow("leading heading, blank line, heading")
            << u"# Memo\n\n## About\nKeeps notes.\n\n## Use\nAsk it."_s << u"Keeps notes.\n\n## Use\nAsk it."_s;
        QTest::newRow("ordinary first line kept") << u"Keeps notes.\n# Heading\nMore"_s << u"Keeps notes.\n# Heading\nMore"_s;
        QTest::newRow("headings only give the description") << u"# Memo\n\n   \n## About\n"_s << u"The summary"_s;
        QTest::newRow("empty gives the description") << QString() << u"The summary"_s;
        // The carriage return and the line feed each end a line, so the pair between First and
        // Second leaves an empty line in the shown text.
        QTest::newRow("a CRLF pair is two line ends") << u"# Memo\r\nFirst\r\nSecond"_s << u"First\n\nSecond"_s;
        QTest::newRow("indented heading skipped, the rest trimmed") << u"   # Memo\n\tText  "_s << u"Text"_s;
        QTest::newRow("line separator ends a line") << u"# Memo\u2028Text"_s << u"Text"_s;
    }
    void documentationText()
    {
        QFETCH(QString, markdown);
        QTEST(pluginDetailDocumentation(markdown, u"The summary"_s), "shown");
    }

    void openCardFollowsTheInstalledList()
    {
        const PluginCatalogItem memo = catalogEntry(u"memo-sync"_s);
        const PluginDetailPresentationItem fromCatalog = PluginDetailPresentationItem::fromCatalog(memo, std::nullopt);
        // With nothing in the installed list, a card opened from the catalog has no record to fall
        // back on.
        QVERIFY(!resolvedPluginDetailInstalledPlugin(fromCatalog, PluginLookupIndex({memo}, {})));
        // Installed under a scoped id after the card opened.
        const PluginInfo installedMemo = listed(u"@team/Memo-Sync"_s, u"memo"_s);
        // "@team/Memo-Sync" has to match "memo-sync", so the scope is dropped and case ignored.
        QCOMPARE(resolvedPluginDetailInstalledPlugin(fromCatalog, PluginLookupIndex({memo}, {installedMemo}))->id,
                 installedMemo.id);

        // An installed-only plugin is found again by id, then listed name, else keeps its record.
        const PluginInfo stored = listed(u"custom"_s, u"Custom Tool"_s);
        const PluginDetailPresentationItem fromInstalled = PluginDetailPresentationItem::fromInstalled(stored, std::nullopt);
        PluginInfo reloaded = listed(u"CUSTOM"_s, u"other"_s);
        reloaded.enabled = false;
        // The stored record is enabled and the reloaded one is not, so a disabled result proves
        // that the current list won. Only the id can match here, as the listed names differ.
        QVERIFY(!resolvedPluginDetailInstalledPlugin(fromInstalled, PluginLookupIndex({}, {reloaded}))->enabled);
        // Now the id differs and the listed name matches once blanks and case are ignored.
        const PluginInfo renamed = listed(u"x"_s, u" custom tool"_s);
        QCOMPARE(resolvedPluginDetailInstalledPlugin(fromInstalled, PluginLookupIndex({}, {renamed}))->id, renamed.id);
        QCOMPARE(resolvedPluginDetailInstalledPlugin(fromInstalled, PluginLookupIndex({}, {}))->id, stored.id);
    }

    void presetAlreadyInstalled_data()
    {
        QTest::addColumn<InstallMethod>("method");
        QTest::addColumn<PluginPreset>("preset");
        QTest::addColumn<QString>("pluginId");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("installed");
        // The id "x" says nothing, so the match must come from the listed name, which contains
        // "dingtalk" in another case and with a suffix.
        QTest::newRow("dingtalk listed in capitals") << InstallMethod::Npm << PluginPreset::DingTalk << u"x"_s
                                                     << u"DingTalk-Connector"_s << true;
        QTest::newRow("weixin by id") << InstallMethod::Npm << PluginPreset::Weixin << u"orvane-weixin"_s << u"x"_s << true;
        QTest::newRow("other plugin") << InstallMethod::Npm << PluginPreset::Weixin << u"dingtalk"_s << u"ding"_s << false;
        // The record in this row and the next would match the DingTalk preset, so it is the custom
        // preset or the file method alone that gives false.
        QTest::newRow("custom preset never") << InstallMethod::Npm << PluginPreset::Custom << u"dingtalk"_s << u"x"_s << false;
        QTest::newRow("file method never") << InstallMethod::File << PluginPreset::DingTalk << u"dingtalk"_s << u"x"_s << false;
    }
    void presetAlreadyInstalled()
    {
        QFETCH(InstallMethod, method);
        QFETCH(PluginPreset, preset);
        QFETCH(QString, pluginId);
        QFETCH(QString, channel);
        QTEST(InstallPluginSheetViewModel::isPresetAlreadyInstalled(method, preset, {listed(pluginId, channel)}), "installed");
    }

    void canInstall_data()
    {
        QTest::addColumn<bool>("presetInstalled");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<bool>("installing");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("can");
        QTest::newRow("a spec") << false << u"@scope/pkg"_s << false << false << true;
        // Each refusing row changes a single argument of the first one, which shows that every
        // condition blocks installing by itself.
        QTest::newRow("blank spec") << false << QString() << false << false << false;
        QTest::newRow("preset installed") << true << u"@scope/pkg"_s << false << false << false;
        QTest::newRow("installing") << false << u"@scope/pkg"_s << true << false << false;
        QTest::newRow("model busy") << false << u"@scope/pkg"_s << false << true << false;
    }
    void canInstall()
    {
        QFETCH(bool, presetInstalled);
        QFETCH(QString, spec);
        QFETCH(bool, installing);
        QFETCH(bool, busy);
        QTEST(InstallPluginSheetViewModel::canInstall(presetInstalled, spec, installing, busy), "can");
    }

    void sheetInstallsTheTrimmedSpecOfItsMethod_data()
    {
        // The steps add up: 0 only types a package name, 1 also picks the Weixin preset, 2 then
        // switches to the link method.
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("line");
        QTest::newRow("package with blanks") << 0 << u"orvane plugins install '@scope/pkg' 2>&1"_s;
        QTest::newRow("weixin preset runs its installer") << 1 << u"npx -y @tencent-weixin/orvane-weixin-cli@latest install"_s;
        QTest::newRow("weixin preset, then link") << 2 << u"orvane plugins install 'https://x.example/p.tgz' 2>&1"_s;
    }
    void sheetInstallsTheTrimmedSpecOfItsMethod()
    {
        QFETCH(int, setup);
        QFETCH(QString, line);
        FakeCatalogCore core;
        // The sheet holds a pointer to the model, so the model is declared first and destroyed
        // after it.
        PluginListViewModel model({core.runner(), {}, {}});
        InstallPluginSheetViewModel sheet(&model);
        sheet.setPackageName(u"  @scope/pkg \n"_s);
        if (setup >= 1)
            sheet.setSelectedPreset(PluginPreset::Weixin);
        if (setup == 1) {
            // The preset replaces the typed name and locks the field.
            QCOMPARE(sheet.packageName(), u"@tencent-weixin/orvane-weixin-cli@latest"_s);
            QVERIFY(!sheet.isPackageFieldEnabled());
        }
        if (setup == 2) {
            sheet.setInstallMethod(InstallMethod::Link);
            // The link method reads its own spec, still empty at this point; the package name left
            // by the preset must not enable installing.
            QVERIFY(!sheet.canInstall());
            sheet.setLinkSpec(u" https://x.example/p.tgz "_s);
        }
        QVERIFY(sheet.canInstall());
        // The spy must be connected before the install starts, or an early signal would be missed.
        QSignalSpy finished(&sheet, &InstallPluginSheetViewModel::finished);
        sheet.performInstall();
        // Runs the event loop until the signal has arrived or the wait times out.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!sheet.isInstalling());
        // Only the start of the first recorded command is compared, so more text may follow it;
        // the full line is printed on failure.
        QVERIFY2(core.calls.first().line.startsWith(line), qPrintable(core.calls.first().line));
    }
};

QTEST_GUILESS_MAIN(tst_PluginDetailAndInstall)
#include "tst_PluginDetailAndInstall.moc"
