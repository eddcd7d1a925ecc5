/*
 * Checks the rules behind the settings pages, mostly as tables of input and expected result: page
 * groups and their search, token counts, the missing-key test, model row buttons, flow layout and
 * the account site address. QTest runs each function ending in _data first, then the test of the
 * same name once per row. Most tests call a pure function directly. The sidebar, model row and
 * flow layout tests instead drive live objects through a series of changes, and the two list tests
 * keep a model tester attached throughout.
 */
#include "Core/Auth/ApiKeyInfo.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelRowButtons.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelRowListModel.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Features/Settings/Views/AccountManagementLink.h"
#include "Features/Settings/Views/FlowLayout.h"
#include "Features/Settings/Views/FormatTokenCount.h"
#include "Features/Settings/Views/SaveButtonsSectionModel.h"
#include "Features/Settings/Views/SettingsPageGroup.h"
#include "Features/Settings/Views/SettingsSectionListModel.h"
#include "Features/Settings/Views/SettingsSectionListProxyModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <limits>

using Section = SettingsPageSection;
using Groups = QList<SettingsPageGroup>;
using OptionalText = std::optional<QString>;
using OptionalWidth = std::optional<qreal>;
// These make the types usable as table columns and in QFETCH. The macro must stand outside any
// namespace, so it comes before the unnamed one.
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(OptionalWidth)
Q_DECLARE_METATYPE(ModelRowButtons)

namespace {

// The string tables as a language with English group headers would have them.
QString withEnglishHeaders(const QString &key, const OptionalText &fallback)
{
    // The table wins, then the fallback, then the key itself. A key that is not a group header
    // thus comes out just as it does from withoutTables.
    static const QHash<QString, QString> headers{{QStringLiteral("settings.group.account"), QStringLiteral("Account")},
                                                 {QStringLiteral("settings.group.system"), QStringLiteral("System")},
                                                 {QStringLiteral("settings.group.configuration"), QStringLiteral("Configuration")},
                                                 {QStringLiteral("settings.group.advanced"), QStringLiteral("Advanced")}};
    return headers.value(key, fallback.value_or(key));
}

// No string tables at all: a key shows its fallback, or itself.
QString withoutTables(const QString &key, const OptionalText &fallback)
{
    return fallback.value_or(key);
}

// The default id is the one the image model rows of modelRowButtons_data compare with, so changing
// it here changes what those rows test.
ModelInfo model(bool isDefault, bool supportsImage, const QString &id = QStringLiteral("openai/gpt-5"))
{
    ModelInfo info;
    info.modelId = id;
    info.isDefault = isDefault;
    info.supportsImage = supportsImage;
    return info;
}

// Only the status is set, as that is the one thing the missing-key rows vary in an account key.
ApiKeyInfo key(qint64 status)
{
    ApiKeyInfo info;
    info.status = status;
    return info;
}

// updatePolish is protected in QQuickItem; the using declaration makes it callable from a test.
struct PolishableFlowLayout : FlowLayout
{
    using FlowLayout::updatePolish;
};

} // namespace

class tst_SettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageSectionsKeepTheirRawValuesAndGroups()
    {
        // A page added or removed changes this number, the group lists below and the row count in
        // sidebarRowsFollowTheSearch.
        QCOMPARE(SettingsPageSections::allCases().size(), 10);
        // The raw value is "provider" while the title key is "Providers". Logs is the fallback
        // here, so a failed lookup shows up as a mismatch.
        QCOMPARE(SettingsPageSections::fromRawValue(QStringLiteral("provider")).value_or(Section::Logs), Section::Provider);
        QCOMPARE(SettingsPageSections::titleKey(Section::Provider), QStringLiteral("Providers"));
        // Lookup is exact: neither the plural from the title nor a capital letter finds a page.
        QVERIFY(!SettingsPageSections::fromRawValue(QStringLiteral("providers")));
        QVERIFY(!SettingsPageSections::fromRawValue(QStringLiteral("Profile")));
        for (Section section : SettingsPageSections::allCases())
            QCOMPARE(SettingsPageSections::fromRawValue(SettingsPageSections::rawValue(section)).value_or(Section::Logs), section);
        const Groups groups = SettingsPageGroup::all();
        // The order counts as well as the content: filteredGroups_data picks the system group as
        // at(1) and the advanced group as at(3).
        QCOMPARE(groups,
                 (Groups{{QStringLiteral("settings.group.account"), {Section::Profile, Section::Preferences, Section::Persona}},
                         {QStringLiteral("settings.group.system"), {Section::Status}},
                         {QStringLiteral("settings.group.configuration"), {Section::Gateway, Section::Provider, Section::Budget}},
                         {QStringLiteral("settings.group.advanced"), {Section::Models, Section::Channels, Section::Logs}}}));
        // The loop runs over all pages, so the five not listed here must report that they are not
        // framed.
        const QList<Section> framed{Section::Profile, Section::Preferences, Section::Persona, Section::Gateway, Section::Provider};
        for (Section section : SettingsPageSections::allCases())
            QCOMPARE(SettingsPageSections::isFramed(section), framed.contains(section));
    }

    void filteredGroups_data()
    {
        QTest::addColumn<bool>("englishHeaders");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Groups>("expected");

        const Groups all = SettingsPageGroup::all();
        QTest::newRow("empty query") << true << QString() << all;
        // The query is trimmed first, so one made only of whitespace counts as empty and filters
        // nothing.
        QTest::newRow("blanks and line breaks") << true << QStringLiteral(" \n\t ") << all;
        // A match in the header "Advanced" is enough for the group; its pages need not match by
        // themselves.
        QTest::newRow("header match keeps the whole group")
            << true << QStringLiteral("advanced") << Groups{all.at(3)};
        QTest::newRow("case and blanks do not matter")
            << true << QStringLiteral(" LOGS ")
            << Groups{{QStringLiteral("settings.group.advanced"), {Section::Logs}}};
        // Of the four headers only "System" contains an "s", so that group stays whole. The others
        // keep just the pages whose title has one: Preferences and Persona stay, Profile goes;
        // Provider stays through its title "Providers", while Gateway and Budget go.
        QTest::newRow("titles of several groups")
            << true << QStringLiteral("s")
            << Groups{{QStringLiteral("settings.group.account"), {Section::Preferences, Section::Persona}},
                      all.at(1),
                      {QStringLiteral("settings.group.configuration"), {Section::Provider}},
                      {QStringLiteral("settings.group.advanced"), {Section::Models, Section::Channels, Section::Logs}}};
        QTest::newRow("no match") << true << QStringLiteral("bluetooth") << Groups{};
        // Without tables the header text is the key, such as "settings.group.account", and "group"
        // occurs in all four.
        QTest::newRow("untranslated keys keep every group whole") << false << QStringLiteral("group") << all;
        // No header key contains "gate", so the match comes from the page title and only that page
        // is kept.
        QTest::newRow("untranslated header shows its key, titles still match")
            << false << QStringLiteral("gate")
            << Groups{{QStringLiteral("settings.group.configuration"), {Section::Gateway}}};
    }

    void filteredGroups()
    {
        QFETCH(bool, englishHeaders);
        QFETCH(QString, query);
        QFETCH(Groups, expected);
        // The translation is passed in as a function, so the filter is tested without loading any
        // string tables.
        const SettingsPageGroup::Translate translate = englishHeaders ? withEnglishHeaders : withoutTables;
        QCOMPARE(SettingsPageGroup::filteredGroups(SettingsPageGroup::all(), query, translate), expected);
    }

    void sidebarRowsFollowTheSearch()
    {
        SettingsSectionListModel rows;
        SettingsSectionListProxyModel visible;
        // Attached before the source is set, so the tester also watches the proxy being filled and
        // each later search.
        QAbstractItemModelTester tester(&visible, QAbstractItemModelTester::FailureReportingMode::QtTest);
        visible.setSourceList(&rows);
        QCOMPARE(visible.rowCount(), 14); // four headers, ten pages
        visible.setSearchText(QStringLiteral("gateway"));
        // One matching page brings its header with it, and the header comes first.
        QCOMPARE(visible.rowCount(), 2);
        QCOMPARE(visible.index(0, 0).data(SettingsSectionListModel::KindRole).toInt(), int(SettingsSectionListModel::Header));
        QCOMPARE(visible.index(1, 0).data(SettingsSectionListModel::SectionRole).toInt(), int(Section::Gateway));
        // A group without a matching page loses its header too, so no row is left at all.
        visible.setSearchText(QStringLiteral("nothing like this"));
        QCOMPARE(visible.rowCount(), 0);
        // Clearing the search must bring back every row, which shows that filtering does not
        // remove anything from the source.
        visible.setSearchText(QString());
        QCOMPARE(visible.rowCount(), 14);
    }

    void formatTokenCount_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // The counts are cast to qint64 because a plain int would not match the column's type. The
        // text literals are fine, since QTest stores a const char * as a QString.
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1K";
        QTest::newRow("1999 rounds down") << qint64(1999) << "1K";
        // Division cuts instead of rounding: 999999 / 1000 is 999, so the thousands end at 999K
        // and 1000K does not appear before 1M.
        QTest::newRow("999999") << qint64(999999) << "999K";
        QTest::newRow("1000000") << qint64(1000000) << "1M";
        QTest::newRow("2500000 rounds down") << qint64(2500000) << "2M";
        // A negative count is below the first limit of 1000 whatever its size, so it gets no unit.
        QTest::newRow("negative stays as it is") << qint64(-1500) << "-1500";
    }

    void formatTokenCount()
    {
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        // The leading colons are needed: inside the class the plain name means this test slot and
        // hides the free function.
        QCOMPARE(::formatTokenCount(count), expected);
    }

    void isApiKeyMissing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("hostedKey");
        QTest::addColumn<QList<qint64>>("accountKeyStatuses");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<bool>("missing");

        // For a custom source the base URL decides. Blank text counts as no URL, and with a URL
        // given the key may be empty.
        QTest::newRow("custom without base URL") << "custom" << "" << QList<qint64>{} << "" << true;
        QTest::newRow("custom with blank base URL") << "custom" << "" << QList<qint64>{} << " \n" << true;
        QTest::newRow("custom with base URL, no key needed")
            << "custom" << "" << QList<qint64>{} << "https://api.example.com/v1" << false;
        // A hosted source needs both a typed key and an active account key. Status 1 among {0, 1}
        // meets the second condition, so the blank typed key alone makes this one missing.
        QTest::newRow("hosted, active account key, blank typed key")
            << "quorvex" << "  " << QList<qint64>{0, 1} << "" << true;
        QTest::newRow("hosted, active account key, typed key") << "quorvex" << "sk-1" << QList<qint64>{1} << "" << false;
        // Statuses 0 and 2 do not count as active, so the typed key is not enough.
        QTest::newRow("hosted, only inactive account keys") << "quorvex" << "sk-1" << QList<qint64>{0, 2} << "" << true;
        // An empty key list gives the same answer as a list without an active key, so the result
        // is "missing" until the account's keys arrive.
        QTest::newRow("hosted before the account has loaded") << "quorvex" << "sk-1" << QList<qint64>{} << "" << true;
        QTest::newRow("another case of the hosted name is a custom source")
            << "Quorvex" << "sk-1" << QList<qint64>{1} << "https://api.example.com" << false;
    }

    void isApiKeyMissing()
    {
        QFETCH(QString, source);
        QFETCH(QString, hostedKey);
        QFETCH(QList<qint64>, accountKeyStatuses);
        QFETCH(QString, baseUrl);
        QFETCH(bool, missing);
        QList<ApiKeyInfo> keys;
        for (qint64 status : accountKeyStatuses)
            keys.append(key(status));
        QCOMPARE(SaveButtonsSectionModel::isApiKeyMissing(source, hostedKey, keys, baseUrl), missing);
    }

    void modelRowButtons_data()
    {
        QTest::addColumn<ModelInfo>("info");
        QTest::addColumn<OptionalText>("imageModel");
        QTest::addColumn<bool>("isFallback");
        QTest::addColumn<bool>("isImageFallback");
        QTest::addColumn<bool>("busy");
        // Per button, left to right: present, title key, disabled.
        QTest::addColumn<ModelRowButtons>("expected");

        // A button's title key depends on its state, so most buttons have two: one for the action
        // on offer and one for a state already reached.
        const QString setImage = QStringLiteral("dashboard.models.action.setImage");
        const QString imageModelTitle = QStringLiteral("dashboard.models.imageModel");
        const QString setImageFallback = QStringLiteral("dashboard.models.action.setImageFallback");
        const QString imageFallbacks = QStringLiteral("dashboard.models.imageFallbacks");
        const QString setFallback = QStringLiteral("dashboard.models.action.setFallback");
        const QString fallback = QStringLiteral("dashboard.models.action.fallback");
        const QString setDefault = QStringLiteral("dashboard.models.action.setDefault");

        // The expected values follow the order image flag, set image, image fallback, fallback,
        // default. Absent buttons still carry a title and a disabled flag, because the test
        // compares the whole button and not just its presence.
        QTest::newRow("text model") << model(false, false) << OptionalText() << false << false << false
                                    << ModelRowButtons{false, {false, setImage, false}, {false, setImageFallback, false},
                                                       {true, setFallback, false}, {true, setDefault, false}};
        // The default model has no button to make it the default, and its fallback button is shown
        // but disabled.
        QTest::newRow("default model") << model(true, true) << OptionalText() << false << false << false
                                       << ModelRowButtons{false, {true, setImage, false}, {true, setImageFallback, false},
                                                          {true, setFallback, true}, {false, setDefault, false}};
        // The id equals the image model's, so the first button turns into a disabled label and the
        // image fallback is disabled as well. The text buttons are not affected.
        QTest::newRow("image model") << model(false, true) << OptionalText(QStringLiteral("openai/gpt-5"))
                                     << false << false << false
                                     << ModelRowButtons{true, {true, imageModelTitle, true}, {true, setImageFallback, true},
                                                        {true, setFallback, false}, {true, setDefault, false}};
        // Ids are compared with case, so "OpenAI/GPT-5" names another model and this row keeps its
        // normal buttons.
        QTest::newRow("image model id in another case") << model(false, true)
                                                        << OptionalText(QStringLiteral("OpenAI/GPT-5")) << false
                                                        << false << false
                                                        << ModelRowButtons{false, {true, setImage, false},
                                                                           {true, setImageFallback, false},
                                                                           {true, setFallback, false}, {true, setDefault, false}};
        // Two separate rules meet here: image support decides whether the image buttons are
        // present, while the id match alone sets the flag, the title and the disabled state.
        QTest::newRow("text model named as the image model") << model(false, false)
                                                             << OptionalText(QStringLiteral("openai/gpt-5"))
                                                             << false << false << false
                                                             << ModelRowButtons{true, {false, imageModelTitle, true},
                                                                                {false, setImageFallback, true},
                                                                                {true, setFallback, false},
                                                                                {true, setDefault, false}};
        // Membership in a chain changes the title of that chain's button and disables it. Becoming
        // the image model or the default is still possible.
        QTest::newRow("in both fallback chains") << model(false, true) << OptionalText() << true << true << false
                                                 << ModelRowButtons{false, {true, setImage, false}, {true, imageFallbacks, true},
                                                                    {true, fallback, true}, {true, setDefault, false}};
        // Busy only disables: presence and titles are the same as for an idle image-capable model.
        QTest::newRow("busy disables everything") << model(false, true) << OptionalText() << false << false << true
                                                  << ModelRowButtons{false, {true, setImage, true},
                                                                     {true, setImageFallback, true}, {true, setFallback, true},
                                                                     {true, setDefault, true}};
    }

    void modelRowButtons()
    {
        QFETCH(ModelInfo, info);
        QFETCH(OptionalText, imageModel);
        QFETCH(bool, isFallback);
        QFETCH(bool, isImageFallback);
        QFETCH(bool, busy);
        QFETCH(ModelRowButtons, expected);
        const ModelRowButtons buttons = ModelRowButtons::make(info, imageModel, isFallback, isImageFallback, busy);
        // Compared button by button, so a failure names the one that differs.
        QCOMPARE(buttons.isImageModel, expected.isImageModel);
        QCOMPARE(buttons.setImage, expected.setImage);
        QCOMPARE(buttons.addImageFallback, expected.addImageFallback);
        QCOMPARE(buttons.addFallback, expected.addFallback);
        QCOMPARE(buttons.setDefault, expected.setDefault);
    }

    void modelRowsFollowTheChainsAndTheBusyFlag()
    {
        ModelSettingsViewModel settings;
        ModelRowListModel rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The link is made while the settings are still empty, so the rows must arrive through the
        // settings' change and not through an initial read.
        rows.setModelSettings(&settings);
        settings.setModels({model(true, false, QStringLiteral("a/one")), model(false, true, QStringLiteral("a/two"))});
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.index(1).data(ModelRowListModel::FallbackTitleKeyRole).toString(),
                 QStringLiteral("dashboard.models.action.setFallback"));
        // The models are not set again: the chain alone has to update the row of "a/two",
        // disabling its fallback button but not its default button.
        settings.setFallbackModels({QStringLiteral("a/two")});
        QCOMPARE(rows.index(1).data(ModelRowListModel::IsFallbackRole).toBool(), true);
        QCOMPARE(rows.index(1).data(ModelRowListModel::FallbackDisabledRole).toBool(), true);
        QCOMPARE(rows.index(1).data(ModelRowListModel::SetDefaultDisabledRole).toBool(), false);
        // The busy flag belongs to the list model and not to the settings, yet it has to reach the
        // buttons of existing rows.
        rows.setIsPerformingAction(true);
        QCOMPARE(rows.index(1).data(ModelRowListModel::SetDefaultDisabledRole).toBool(), true);
        settings.setModels({});
        QCOMPARE(rows.count(), 0);
    }

    void flowArrangement_data()
    {
        QTest::addColumn<OptionalWidth>("widthLimit");
        QTest::addColumn<QList<QSizeF>>("children");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::addColumn<QSizeF>("size");

        const QList<QSizeF> three{{40, 20}, {40, 20}, {40, 20}};
        // With a spacing of 6 the second child starts at 40 + 6 = 46. The third would run from 92
        // to 132, past 100, so it moves to y = 20 + 6 = 26. The width counts the gap after each
        // child, giving 2 * 46 = 92; the height is 26 + 20 = 46.
        QTest::newRow("wraps at the offered width")
            << OptionalWidth(100) << three << QList<QPointF>{{0, 0}, {46, 0}, {0, 26}} << QSizeF(92, 46);
        // Without a limit nothing wraps, and the width is three times 46, or 138, with the last
        // gap included.
        QTest::newRow("no offered width: one line")
            << OptionalWidth() << three << QList<QPointF>{{0, 0}, {46, 0}, {92, 0}} << QSizeF(138, 20);
        // The first child of a line is placed even if it does not fit, with no empty line before
        // it. The size becomes 150 + 6 = 156, more than the limit.
        QTest::newRow("a child wider than the limit keeps its width")
            << OptionalWidth(100) << QList<QSizeF>{{150, 20}} << QList<QPointF>{{0, 0}} << QSizeF(156, 20);
        // The third child would end at 52 + 20 = 72, past 60. The first line is 30 high because of
        // its second child, so the next starts at 30 + 6 = 36, and the height is 36 + 10 = 46.
        QTest::newRow("the next line starts below the tallest child")
            << OptionalWidth(60) << QList<QSizeF>{{20, 10}, {20, 30}, {20, 10}}
            << QList<QPointF>{{0, 0}, {26, 0}, {0, 36}} << QSizeF(52, 46);
        QTest::newRow("no children") << OptionalWidth(100) << QList<QSizeF>{} << QList<QPointF>{} << QSizeF(0, 0);
    }

    void flowArrangement()
    {
        QFETCH(OptionalWidth, widthLimit);
        QFETCH(QList<QSizeF>, children);
        QFETCH(QList<QPointF>, positions);
        QFETCH(QSizeF, size);
        // The spacing of 6 is fixed here, and all positions and sizes in the table depend on it.
        const FlowLayout::Arrangement arrangement = FlowLayout::arrange(widthLimit, children, 6);
        QCOMPARE(arrangement.positions, positions);
        QCOMPARE(arrangement.size, size);
    }

    void flowLayoutPlacesItsChildren()
    {
        PolishableFlowLayout layout;
        // Spacing, width and child sizes repeat the first row of flowArrangement_data, so the live
        // item must give the same numbers as the pure function.
        layout.setSpacing(6);
        layout.setWidth(100);
        QList<QQuickItem *> tags;
        for (int i = 0; i < 3; ++i) {
            // Passing the layout to the constructor makes it both the visual parent, which places
            // the tag, and the owner, which deletes it.
            auto *tag = new QQuickItem(&layout);
            tag->setImplicitWidth(40);
            tag->setImplicitHeight(20);
            tags.append(tag);
        }
        // Without a window nothing polishes: run the pass as the window would.
        layout.updatePolish();
        // The third tag wraps to the second line, and the layout reports the total height of 20 +
        // 6 + 20 as its implicit height.
        QCOMPARE(tags.at(2)->position(), QPointF(0, 26));
        QCOMPARE(layout.implicitHeight(), 46.0);
    }

    void accountSiteIsTheServiceRoot_data()
    {
        QTest::addColumn<QUrl>("service");
        QTest::addColumn<QUrl>("site");
        // The path is replaced by "/", while scheme and host stay; the next row shows that a port
        // stays too.
        QTest::newRow("https with a path") << QUrl("https://account.example.com/api/v2") << QUrl("https://account.example.com/");
        QTest::newRow("loopback with a port") << QUrl("http://127.0.0.1:8123") << QUrl("http://127.0.0.1:8123/");
        // An address with a user name and password gives no site at all, instead of one with that
        // part removed.
        QTest::newRow("credentials in the address") << QUrl("https://me:pw@account.example.com") << QUrl();
        // Plain http is accepted for the loopback address above but not for this host.
        QTest::newRow("plain http to another host") << QUrl("http://account.example.com") << QUrl();
    }

    void accountSiteIsTheServiceRoot()
    {
        QFETCH(QUrl, service);
        QFETCH(QUrl, site);
        // A refused address comes back as an empty optional and is compared as an empty QUrl,
        // which is what the empty cells in the table stand for.
        QCOMPARE(AccountManagementLink::siteUrl(service).value_or(QUrl()), site);
    }
};

QTEST_MAIN(tst_SettingsRules)
#include "tst_SettingsRules.moc"
