/*
 * Checks text lookup, language choice, printf-style formatting and the display helpers against
 * small JSON tables written when the run starts. The tables go under a TestHome, and the shared
 * I18nResourceCache is pointed at them; tests then choose a language through the shared
 * LanguageManager, or pass a locale, and compare what I18n returns. Both shared objects keep their
 * state from one test to the next, so a test that depends on the selected language sets it first.
 * Functions ending in _data supply rows, and Qt Test runs the function of the same name once per
 * row.
 */
#include "Localization/I18n.h"
#include "Localization/I18nResourceCache.h"
#include "Localization/LanguageManager.h"

#include "TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTest>

namespace {
// Plain aggregate handed to I18n::agentDisplay. The type is local to this test, so agentDisplay
// has to accept it by its members. Tests fill it by position, which makes the field order matter:
// swapping two strings would still compile.
struct Agent
{
    QString id, name, division, description, vibe, content;
    std::optional<QString> specialty, whenToUse;
};
}

class tst_I18n : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase and kept until the test object is destroyed, so the tables are still
    // there while cleanupTestCase runs.
    std::unique_ptr<TestHome> m_home;

    // Writes one table where the cache expects it: table("de", "common", ...) becomes
    // I18n/de/common.json. Needs m_home to exist already.
    void table(const QString &locale, const QString &nameSpace, const QByteArray &json)
    {
        m_home->writeFile(QStringLiteral("I18n/%1/%2.json").arg(locale, nameSpace), json);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_home = std::make_unique<TestHome>();
        // Language choices made here stay out of the settings other tests read.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home->filePath("settings"));
        // The J delimiter is needed because the helperVersion text contains a closing bracket
        // followed by a quote, which would end a plain raw string. "count.plainOnly" has no ".one"
        // partner, unlike the other two counted keys, and countedTexts relies on that.
        table("en", "common", R"J({"greeting": "Hello", "shared.key": "common text", "menu.status.helperVersion": "Zorvath %@ (%@)",
                                   "count.files": "%lld files", "count.files.one": "%lld file",
                                   "count.inFolder": "%lld files in %@", "count.inFolder.one": "%lld file in %@",
                                   "count.plainOnly": "%lld items"})J");
        // "shared.key" is in both English tables, so a lookup shows which namespace is searched
        // first.
        table("en", "plugins", R"J({"shared.key": "plugins text", "only.plugins": "from plugins"})J");
        // Two kinds of white space: a text of nothing but spaces counts as missing, while spaces
        // around a real text are kept.
        table("de", "common", R"J({"greeting": "   ", "padded": "  Hallo  "})J");
        // Valid JSON, but an array instead of an object. A lookup has to step over this table, and
        // over the number stored in the next one, to reach "in.skills" in the third.
        table("de", "settings", R"J(["not", "an", "object"])J");
        table("de", "agents", R"J({"agents.number": 3})J");
        table("de", "skills", R"J({"in.skills": "Fähigkeit"})J");
        // Has the plain counted text but no ".one" form, while English has both.
        table("zh-Hans", "common", R"J({"only.hans": "简体", "count.files": "%lld 个文件"})J");
        table("pt", "common", R"J({"only.pt": "português"})J");
        // The middle of these keys is the slug of "UI Designer", that is "ui.designer". The blank
        // specialty must not be shown as a text.
        table("fr", "agents", R"J({"agents.ui.designer.name": "Designer UI", "agents.ui.designer.specialty": "  "})J");
        // Capability keys end in a zero-based index, so this one replaces the second capability
        // and leaves its neighbours alone. With "mytool" the plugin template yields "mytool", and
        // with "elevenlabs" the speech template yields "@vendor/elevenlabs"; installedPlugin
        // expects both results to be rejected.
        table("fr", "plugins", R"J({"plugins.catalog.voice.capabilities.1": "Appels",
                                    "plugins.installed.family.plugin.displayName": "%@",
                                    "plugins.installed.family.speech.displayName": "@vendor/%@"})J");
        I18nResourceCache::shared().setResourceRoot(m_home->filePath("I18n"));
    }

    void cleanupTestCase()
    {
        // Takes the shared cache off the temporary directory, which goes away with m_home.
        I18nResourceCache::shared().setResourceRoot(QStringLiteral(":/I18n"));
        LanguageManager::shared()->setSelectedLanguage(QStringLiteral("system"));
    }

    // Expected lists run from the most specific locale to the most general and end in a single
    // "en". Underscores are read as hyphens, so "zh_TW" starts with "zh-TW".
    void localeCandidates_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QStringList>("candidates");
        // A Taiwan region implies the traditional script, so "zh-Hant" is added. "zh-Hans" stays
        // out of the list: traditional readers fall to English before simplified text.
        QTest::newRow("zh_TW") << "zh_TW" << QStringList{"zh-TW", "zh-Hant", "zh", "en"};
        QTest::newRow("zh-Hans") << "zh-Hans" << QStringList{"zh-Hans", "zh", "en"};
        // Bare "zh" gains "zh-Hans" after itself, the one script it is taken to mean.
        QTest::newRow("zh") << "zh" << QStringList{"zh", "zh-Hans", "en"};
        QTest::newRow("zh-Hant-HK") << "zh-Hant-HK" << QStringList{"zh-Hant-HK", "zh-Hant", "zh", "en"};
        QTest::newRow("pt-BR") << "pt-BR" << QStringList{"pt-BR", "pt", "en"};
        // Portugal tries the Brazilian texts before plain "pt"; the row above shows that the
        // reverse does not happen.
        QTest::newRow("pt-PT") << "pt-PT" << QStringList{"pt-PT", "pt-BR", "pt", "en"};
        QTest::newRow("de-DE") << "de-DE" << QStringList{"de-DE", "de", "en"};
        QTest::newRow("en") << "en" << QStringList{"en"};
        // With no language part left, as here and in the next row, the list is just English.
        QTest::newRow("empty") << "" << QStringList{"en"};
        QTest::newRow("separators only") << "-_-" << QStringList{"en"};
    }

    void localeCandidates()
    {
        QFETCH(QString, identifier);
        QFETCH(QStringList, candidates);
        QCOMPARE(I18n::localeCandidates(identifier), candidates);
    }

    // Maps the system's preferred languages, in order, to one supported id. The script decides for
    // Chinese, and a region without its own entry is dropped: "es-419" gives "es".
    void systemLanguage_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("zh-Hans-CN") << QStringList{"zh-Hans-CN"} << "zh-Hans";
        QTest::newRow("zh-Hant-HK") << QStringList{"zh-Hant-HK"} << "zh-Hant";
        QTest::newRow("fil-PH") << QStringList{"fil-PH"} << "fil";
        QTest::newRow("es-419") << QStringList{"es-419"} << "es";
        QTest::newRow("pt-BR") << QStringList{"pt-BR"} << "pt-BR";
        // "pt-PT" matches nothing, so the next preference is tried. Unlike localeCandidates, this
        // mapping does not turn it into "pt-BR", as the following row confirms by ending in "en".
        QTest::newRow("pt-PT then de-DE") << QStringList{"pt-PT", "de-DE"} << "de";
        QTest::newRow("pt-PT only") << QStringList{"pt-PT"} << "en";
        QTest::newRow("nb only") << QStringList{"nb"} << "en";
        QTest::newRow("none") << QStringList{} << "en";
        QTest::newRow("en-GB") << QStringList{"en-GB"} << "en";
    }

    void systemLanguage()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QString, resolved);
        QCOMPARE(LanguageManager::resolveSystemLanguage(preferred), resolved);
    }

    // Pins both the size and the order of the list. The 27 entries include "system" at index 0, so
    // adding or moving a language means changing these numbers too.
    void supportedLanguagesAreFixed()
    {
        const auto &languages = LanguageManager::supportedLanguages();
        QCOMPARE(languages.size(), 27);
        QCOMPARE(languages.first().id, QStringLiteral("system"));
        QCOMPARE(languages.at(3).id, QStringLiteral("zh-Hans"));
        QCOMPARE(languages.last().name, QStringLiteral("Tiếng Việt"));
    }

    // An empty fallback column means that no fallback is passed. Within one locale the namespaces
    // are searched in order; after that the next candidate locale is tried.
    void lookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank text falls through to en") << "de" << "greeting" << "" << "Hello";
        QTest::newRow("surrounding spaces kept") << "de" << "padded" << "" << "  Hallo  ";
        QTest::newRow("earlier namespace wins") << "en" << "shared.key" << "" << "common text";
        QTest::newRow("later namespace searched") << "en" << "only.plugins" << "" << "from plugins";
        // German "settings" is an array and German "agents" holds a number, yet the search goes on
        // to German "skills" and finds the text there.
        QTest::newRow("broken tables skipped, later namespace read") << "de" << "in.skills" << "" << "Fähigkeit";
        QTest::newRow("zh-Hant does not read zh-Hans") << "zh-Hant" << "only.hans" << "Fallback" << "Fallback";
        QTest::newRow("zh-Hans reads zh-Hans") << "zh-Hans" << "only.hans" << "" << "简体";
        QTest::newRow("pt-BR reads pt") << "pt-BR" << "only.pt" << "" << "português";
        QTest::newRow("missing key gives the fallback") << "de" << "nowhere" << "Fallback" << "Fallback";
        QTest::newRow("missing key without fallback gives the key") << "de" << "nowhere" << "" << "nowhere";
        // The row before leaves German selected, and "padded" exists in German alone. A remembered
        // language would give "  Hallo  " here; a fresh read of the selection finds nothing and
        // gives the key.
        QTest::newRow("language read on every call") << "en" << "padded" << "" << "padded";
    }

    void lookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, fallback);
        QFETCH(QString, text);
        LanguageManager::shared()->setSelectedLanguage(language);
        // The empty string has to become nullopt, since the rows without a fallback check that t
        // returns the key itself.
        QCOMPARE(I18n::t(key, fallback.isEmpty() ? std::nullopt : std::optional(fallback)), text);
    }

    // What the start reads ahead on a worker answers later look-ups without
    // its files: each table of each locale and namespace was read once.
    void tablesReadAheadAnswerWithoutTheirFiles()
    {
        // A root of its own, so that deleting it below does not touch the tables the other tests
        // read.
        m_home->writeFile("ReadAhead/zh-Hans/common.json", R"J({"only.hans": "简体"})J");
        m_home->writeFile("ReadAhead/en/plugins.json", R"J({"only.plugins": "from plugins"})J");
        I18nResourceCache &cache = I18nResourceCache::shared();
        cache.setResourceRoot(m_home->filePath("ReadAhead"));
        cache.readAhead(I18n::localeCandidates(QStringLiteral("zh-Hans")), I18n::namespaces());
        // The files must really be gone, or the lookups below could succeed by reading them again.
        QVERIFY(QDir(m_home->filePath("ReadAhead")).removeRecursively());
        const QStringList namespaces = I18n::namespaces();
        const auto hans = cache.value(QStringLiteral("only.hans"), QStringLiteral("zh-Hans"), namespaces);
        // Found in the English table although the locale asked for is "zh-Hans": the cache walks
        // the same candidates that were read ahead.
        const auto plugins = cache.value(QStringLiteral("only.plugins"), QStringLiteral("zh-Hans"), namespaces);
        // The root goes back before the comparisons, because a failing QCOMPARE returns at once
        // and would leave later tests with the deleted directory.
        cache.setResourceRoot(m_home->filePath("I18n"));
        QCOMPARE(hans, std::optional<QString>(QStringLiteral("简体")));
        QCOMPARE(plugins, std::optional<QString>(QStringLiteral("from plugins")));
    }

    // The provider supplies the preferred languages in place of the machine's own, which makes
    // "system" predictable. "pt-PT" is passed over and "de-AT" becomes "de".
    void systemSelectionUsesPreferredLanguages()
    {
        LanguageManager *manager = LanguageManager::shared();
        manager->setPreferredLanguagesProvider([] { return QStringList{"pt-PT", "de-AT"}; });
        manager->setSelectedLanguage("system");
        QCOMPARE(manager->effectiveLanguage(), QStringLiteral("de"));
        QCOMPARE(I18n::t("padded"), QStringLiteral("  Hallo  "));
        // "system" is not selected again, so the effective language has to follow the new provider
        // by itself. This empty list stays installed for the rest of the run, where "system"
        // therefore means English.
        manager->setPreferredLanguagesProvider([] { return QStringList{}; });
        QCOMPARE(manager->effectiveLanguage(), QStringLiteral("en"));
    }

    // These texts go through Qt translators and not the JSON tables. The source text is English,
    // so a language without a catalogue can simply show it.
    void englishSourceTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("zh-Hans has a catalogue") << "zh-Hans" << "登录服务返回了无效数据";
        QTest::newRow("en keeps the source") << "en" << "Login service returned invalid data";
        QTest::newRow("no catalogue keeps the source") << "fr" << "Login service returned invalid data";
    }

    void englishSourceTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        // Start from Chinese so a translator left installed would show.
        LanguageManager::shared()->setSelectedLanguage("zh-Hans");
        LanguageManager::shared()->setSelectedLanguage(language);
        // translate returns its source text when no installed translator has an entry, so "en" and
        // "fr" pass once the Chinese translator is out. The change must be complete when
        // setSelectedLanguage returns.
        QCOMPARE(QCoreApplication::translate("AuthManager", "Login service returned invalid data"), text);
    }

    // Here the source text is Chinese, which reverses the rule: a language without a catalogue
    // must get the English translation and not the source.
    void chineseSourceTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("en has a catalogue") << "en" << "Details";
        QTest::newRow("no catalogue reads English") << "fr" << "Details";
        QTest::newRow("zh-Hans keeps the source") << "zh-Hans" << "详情";
    }

    void chineseSourceTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        LanguageManager::shared()->setSelectedLanguage(language);
        QCOMPARE(QCoreApplication::translate("SessionDetailsPanel", "详情"), text);
    }

    // Arguments are taken in order unless a specifier gives a position, counted from 1: with "a"
    // and "b", "%2$@" yields "b". Missing arguments become empty text, and a percent sign that
    // starts no known conversion stays as written.
    void printf_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("result");
        QTest::newRow("object") << "Hi %@!" << QVariantList{"Ann"} << "Hi Ann!";
        QTest::newRow("integer") << "%d items" << QVariantList{42} << "42 items";
        QTest::newRow("long integer") << "%ld/%lld" << QVariantList{7, 8} << "7/8";
        QTest::newRow("positional") << "%2$@ before %1$@" << QVariantList{"a", "b"} << "b before a";
        QTest::newRow("percent") << "100%% done %@" << QVariantList{"now"} << "100% done now";
        // Precision and the escaped percent sign together: 12.345 is cut to one decimal, giving
        // 12.3, and "%%" becomes a single sign.
        QTest::newRow("float precision") << "%.1f%%" << QVariantList{12.345} << "12.3%";
        QTest::newRow("padded") << "[%03d]" << QVariantList{7} << "[007]";
        QTest::newRow("missing argument is empty") << "%@ and %@" << QVariantList{"one"} << "one and ";
        QTest::newRow("unknown conversion stays") << "50%!" << QVariantList{"x"} << "50%!";
    }

    void printf()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, result);
        QCOMPARE(I18n::formatPrintf(format, arguments), result);
    }

    void formatOnlyWithArguments()
    {
        LanguageManager::shared()->setSelectedLanguage("en");
        // With no arguments the text is returned unparsed, so a literal percent sign and even "%@"
        // survive. "missing" is in no table, which makes the fallback the text used.
        QCOMPARE(I18n::format("missing", QStringLiteral("50% of %@"), {}), QStringLiteral("50% of %@"));
        QCOMPARE(I18n::format("menu.status.helperVersion", std::nullopt, {"1.0", "7"}), QStringLiteral("Zorvath 1.0 (7)"));
    }

    // A count of 1 tries the key with ".one" added; other counts, zero included, use the plain
    // key. The count itself fills the first placeholder.
    void countedTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::newRow("one takes the singular") << "en" << "count.files" << qint64(1) << QVariantList{} << "1 file";
        QTest::newRow("zero takes the plural") << "en" << "count.files" << qint64(0) << QVariantList{} << "0 files";
        QTest::newRow("many take the plural") << "en" << "count.files" << qint64(12) << QVariantList{} << "12 files";
        // The count comes before the caller's arguments: "%lld file in %@" receives 1, then
        // "docs".
        QTest::newRow("further arguments follow the count")
            << "en" << "count.inFolder" << qint64(1) << QVariantList{"docs"} << "1 file in docs";
        QTest::newRow("no singular in the table") << "en" << "count.plainOnly" << qint64(1) << QVariantList{} << "1 items";
        // The plain Chinese text must win over the English ".one" text, so both forms are tried in
        // one locale before moving to the next. Looking for the singular through all locales first
        // would give "1 file".
        QTest::newRow("Chinese never borrows the English singular")
            << "zh-Hans" << "count.files" << qint64(1) << QVariantList{} << "1 个文件";
        // Neither form exists, and the key is shown as it is, without the count.
        QTest::newRow("missing key gives the key") << "en" << "count.none" << qint64(1) << QVariantList{} << "count.none";
    }

    void countedTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(qint64, count);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, text);
        LanguageManager::shared()->setSelectedLanguage(language);
        QCOMPARE(I18n::formatCount(key, std::nullopt, count, arguments), text);
    }

    // A slug is lower case, with each run of other characters turned into one dot and none left at
    // the ends: "AI/ML Engineer!" gives "ai.ml.engineer". Chinese characters count as letters. If
    // nothing remains the result is "item", so a key built from it never has an empty part.
    void slug_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("slug");
        QTest::newRow("words") << "Frontend Developer" << "frontend.developer";
        QTest::newRow("punctuation") << "AI/ML Engineer!" << "ai.ml.engineer";
        QTest::newRow("leading run") << "  --Lead" << "lead";
        QTest::newRow("chinese") << QString::fromUtf8("前端工程师") << QString::fromUtf8("前端工程师");
        QTest::newRow("only hyphens") << "--" << "item";
        QTest::newRow("empty") << "" << "item";
    }

    void slug()
    {
        QFETCH(QString, text);
        QFETCH(QString, slug);
        QCOMPARE(I18n::slug(text), slug);
    }

    // A table text replaces the agent's own field, and a field without one keeps its own: the name
    // is translated, the division is not.
    void agentDisplay()
    {
        const Agent agent{"UI Designer", "UI Designer", "Design", "Designs", "calm", "body", QStringLiteral("   "), std::nullopt};
        const I18nAgentDisplay french = I18n::agentDisplay(agent, "fr");
        QCOMPARE(french.name, QStringLiteral("Designer UI"));
        QCOMPARE(french.division, QStringLiteral("Design"));
        QCOMPARE(french.specialty, std::nullopt); // blank table text and blank own text
        QCOMPARE(french.whenToUse, std::nullopt);
        // The optional fields are trimmed, so " Layouts " loses its spaces, whereas I18n::t keeps
        // those of a table text.
        const Agent withSpecialty{"x", "X", "", "", "", "", QStringLiteral(" Layouts "), std::nullopt};
        QCOMPARE(I18n::agentDisplay(withSpecialty, "en").specialty, std::optional<QString>("Layouts"));
    }

    void catalogPluginCapabilities()
    {
        const I18n::PluginFields item{"Voice", "Voice", "d", "ld", "Media", {"Calls", "Phone", "Text"}};
        // Translation goes by position: "Phone" at index 1 takes the French text, while indexes 0
        // and 2 have no entry and keep their own.
        QCOMPARE(I18n::pluginDisplay(item, "fr").capabilities, (QStringList{"Calls", "Appels", "Text"}));
        QCOMPARE(I18n::skillDisplay({"", "Name", "Desc", "Doc"}, "en").content, QStringLiteral("Doc"));
    }

    // The category decides the default wording: providers and speech plugins get a suffix after
    // the capitalised name, others get the name alone, so "voice-call" becomes "Voice Call".
    void installedPlugin_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("pluginId");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("category");
        QTest::newRow("scoped plugin") << "vendor/voice-call" << "voice-call" << "en" << "Voice Call"
                                       << "Installed Orvane plugin." << "Plugin";
        QTest::newRow("provider") << "openai-provider" << "openai" << "en" << "OpenAI Provider"
                                  << "Model provider for connecting Orvane to OpenAI models." << "Provider";
        QTest::newRow("speech") << "deepgram" << "deepgram" << "en" << "Deepgram Speech"
                                << "Speech capability for transcription, voice, or audio-related model workflows." << "Speech";
        // A template that yields the raw identifier, or one starting with "@", is replaced by the default.
        QTest::newRow("template gives the identifier") << "mytool" << "mytool" << "fr" << "Mytool"
                                                       << "Installed Orvane plugin." << "Plugin";
        QTest::newRow("template gives a scoped name") << "elevenlabs" << "elevenlabs" << "fr" << "Elevenlabs Speech"
                                                      << "Speech capability for transcription, voice, or audio-related model workflows." << "Speech";
    }

    void installedPlugin()
    {
        QFETCH(QString, channel);
        QFETCH(QString, pluginId);
        QFETCH(QString, locale);
        QFETCH(QString, displayName);
        QFETCH(QString, description);
        QFETCH(QString, category);
        // The locale is passed in, so no language is selected first. The fourth field is the
        // version and the fifth the loaded state, as installedPluginLongDescription shows.
        const I18nPluginDisplay shown = I18n::installedPluginDisplay({channel, pluginId, "", "", false}, std::nullopt, locale);
        QCOMPARE(shown.displayName, displayName);
        QCOMPARE(shown.description, description);
        QCOMPARE(shown.category, category);
        QCOMPARE(shown.capabilities, QStringList{category});
    }

    // The long description is checked by line position. Without a version it has 5 lines and ends
    // with the status; a version adds two more and comes last, making 7.
    void installedPluginLongDescription()
    {
        const auto without = I18n::installedPluginDisplay({"x", "x", "", "", false}, std::nullopt, "en");
        const QStringList lines = without.longDescription.split('\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.last(), QStringLiteral("**Status:** Disabled"));
        QCOMPARE(lines.at(2), QStringLiteral("**Plugin ID:** `x`"));
        const auto with = I18n::installedPluginDisplay({"x", "x", "", "1.2.0", true}, std::nullopt, "en");
        QCOMPARE(with.longDescription.split('\n').size(), 7);
        QVERIFY(with.longDescription.contains("**Status:** Loaded"));
        QVERIFY(with.longDescription.endsWith("**Version:** 1.2.0"));
    }

    // Unlike a plugin's, a skill's name is not capitalised or split. A blank description is
    // replaced by the default, which then serves as the content too.
    void installedSkill()
    {
        const auto shown = I18n::installedSkillDisplay({"my-skill", "  "}, std::nullopt, "en");
        QCOMPARE(shown.displayName, QStringLiteral("my-skill"));
        QCOMPARE(shown.description, QStringLiteral("Installed skill"));
        QCOMPARE(shown.content, QStringLiteral("Installed skill"));
    }

    // Original fields come first, then the localized ones. Duplicates are found ignoring case and
    // outer spaces, and the first spelling is kept: "Design" stays, " design " and "DESIGN" go,
    // "Layout" is added and blanks are dropped.
    void searchFields()
    {
        QCOMPARE(I18n::localizedSearchFields({"Design", " design ", ""}, {"DESIGN", "Layout", "  "}),
                 (QStringList{"Design", "Layout"}));
    }
};

// Creates a QCoreApplication without a GUI, which the translator tests need. The moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_I18n)
#include "tst_I18n.moc"
