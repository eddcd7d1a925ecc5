/*
 * Checks the rules that decide which thinking efforts a model id allows, how an effort is written
 * for the gateway, which error messages count as a refusal of it, and how choices are stored. The
 * allowed list depends on the part of the id after the last slash, and clamp replaces an effort
 * that is not on that list with auto_. The store is tested against an ini file in a temporary
 * home, by writing raw maps that load() has to filter and by a save and load round trip.
 */
#include "Features/Chat/Models/ThinkingEffort.h"

#include "TestHome.h"

#include <QSettings>
#include <QTest>

namespace {

using E = ThinkingEffort;
using namespace ThinkingEffortRules;

} // namespace

class tst_ThinkingEffort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void supportedEfforts_data()
    {
        QTest::addColumn<QString>("modelId");
        QTest::addColumn<QList<ThinkingEffort>>("efforts");
        // The lists are compared element by element, so the order matters as well as the content.
        const QList<E> all{E::auto_, E::off, E::minimal, E::low, E::medium, E::high};
        QTest::newRow("name after last slash, lower-cased") << "acme/router/GPT-Next" << all;
        QTest::newRow("grok") << "acme/grok-lite" << QList<E>{E::auto_, E::off};
        QTest::newRow("gemini") << "acme/gemini-flash" << QList<E>{E::auto_, E::off, E::low, E::high};
        QTest::newRow("deepseek") << "deepseek-large" << QList<E>{E::auto_, E::off, E::medium, E::high};
        QTest::newRow("kimi") << "acme/kimi-large" << QList<E>{E::auto_, E::off, E::low, E::medium, E::high};
        // "kimi-o3" fits both families. The gpt rule has to be tried first, or minimal would be
        // missing from the result.
        QTest::newRow("gpt family before kimi") << "acme/kimi-o3" << all;
        QTest::newRow("no family") << "acme/custom-large" << QList<E>{E::auto_};
        QTest::newRow("empty") << "" << QList<E>{E::auto_};
        // Nothing follows the last slash, so the name is empty and the "gpt" before it does not
        // count.
        QTest::newRow("trailing slash") << "gpt/" << QList<E>{E::auto_};
    }
    void supportedEfforts()
    {
        QFETCH(QString, modelId);
        QFETCH(QList<ThinkingEffort>, efforts);
        QCOMPARE(supported(modelId), efforts);
    }

    void clampAndValues()
    {
        // gemini allows low but not minimal, and the fallback is auto_, not the nearest level.
        QCOMPARE(clamp(E::minimal, "acme/gemini-flash"), E::auto_);
        QCOMPARE(clamp(E::high, "acme/gemini-flash"), E::high);
        // off gets no special treatment: a model without a known family allows only auto_.
        QCOMPARE(clamp(E::off, "acme/custom"), E::auto_);
        QCOMPARE(clamp(E::auto_, "acme/custom"), E::auto_);
        QCOMPARE(wireValue(E::off), std::optional<QString>("none"));
        // The same effort is spelled differently for the two uses, "none" above and "off" here, so
        // the two functions cannot stand in for each other.
        QCOMPARE(sessionLevelValue(E::off), std::optional<QString>("off"));
        QVERIFY(!wireValue(E::auto_) && !sessionLevelValue(E::auto_));
        QCOMPARE(labelKey(E::high), QStringLiteral("composer.effort.high"));
        // Raw values are case-sensitive; the stored "High" further down is dropped for this
        // reason.
        QVERIFY(!fromRawValue("High"));
    }

    void gatewayRejection_data()
    {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("none") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>("") << false;
        // The capitals show that the match ignores case.
        QTest::newRow("thinking not supported") << std::optional<QString>("Thinking level NOT SUPPORTED by model") << true;
        QTest::newRow("unknown reasoning") << std::optional<QString>("unknown reasoning effort") << true;
        // A refusal word alone is not enough, and the next row shows the same for the topic word
        // alone: both must be present.
        QTest::newRow("invalid, other topic") << std::optional<QString>("invalid session key") << false;
        QTest::newRow("reasoning, no refusal") << std::optional<QString>("reasoning took too long") << false;
    }
    void gatewayRejection()
    {
        QFETCH(std::optional<QString>, message);
        QFETCH(bool, rejected);
        QCOMPARE(isGatewayRejection(message), rejected);
    }

    void storeDropsMalformedMaps()
    {
        TestHome home;
        QSettings settings(home.filePath("defaults.ini"), QSettings::IniFormat);
        // A value that is not a string spoils the whole map, so the valid entry for m1 is lost
        // too.
        settings.setValue(ThinkingEffortStore::key, QVariantMap{{"m1", "high"}, {"m2", 3}});
        QVERIFY(ThinkingEffortStore::load(settings).isEmpty());

        // Here all values are strings, so only the unknown ones, "turbo" and "High", are dropped
        // and m1 survives.
        settings.setValue(ThinkingEffortStore::key, QVariantMap{{"m1", "high"}, {"m2", "turbo"}, {"m3", "High"}});
        QCOMPARE(ThinkingEffortStore::load(settings), (QMap<QString, E>{{"m1", E::high}}));

        settings.setValue(ThinkingEffortStore::key, QStringLiteral("not a map"));
        QVERIFY(ThinkingEffortStore::load(settings).isEmpty());

        // auto_ is stored as "auto" although it has no wire value, so an explicit choice of it is
        // still there after loading.
        ThinkingEffortStore::save(settings, {{"m1", E::auto_}, {"m2", E::off}});
        QCOMPARE(settings.value(ThinkingEffortStore::key).toMap(), (QVariantMap{{"m1", "auto"}, {"m2", "off"}}));
        QCOMPARE(ThinkingEffortStore::load(settings), (QMap<QString, E>{{"m1", E::auto_}, {"m2", E::off}}));
    }
};

QTEST_GUILESS_MAIN(tst_ThinkingEffort)
#include "tst_ThinkingEffort.moc"
