/*
 * Table-driven checks of the version rules used at install time: reading a version out of text,
 * comparing two versions, turning a range expression into a NodeRuntimeRequirement, and decoding a
 * core manifest that may carry such a requirement. Each _data function fills rows that Qt Test
 * feeds one at a time to the function of the same name. The groups build on one another: ranges
 * rely on the comparison rules, and the manifest tests rely on the range rules. The last test
 * needs no table, as it looks at the manifest the build itself produced.
 */
#include "Core/Install/NodeRuntimeRequirement.h"
#include "Core/Install/OrvaneCoreManifest.h"
#include "Core/Install/OrvaneVersionComparator.h"

#include <QTest>

using Range = NodeRuntimeRequirement::Range;
// Columns and QFETCH pass values through QMetaType, so the list type used as a column below is
// declared to it.
Q_DECLARE_METATYPE(QList<qint64>)

class tst_VersionRules : public QObject
{
    Q_OBJECT

private slots:
    void extractVersionString_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading v") << "v24.18.0" << "24.18.0";
        QTest::newRow("plain") << "24.18.0\n" << "24.18.0";
        // The version is searched for inside the text, so words before and after it don't matter.
        QTest::newRow("inside a line") << "Orvane 2026.6.10 (build 7)" << "2026.6.10";
        QTest::newRow("upper V is not part of the match") << "V1.2.3" << "1.2.3";
        // One number without a dot is not extracted: the blanks go but the v stays, unlike
        // "v24.18.0", which loses it.
        QTest::newRow("single component") << " v24 " << "v24";
        QTest::newRow("at most four parts") << "1.2.3.4.5" << "1.2.3.4";
    }

    void extractVersionString()
    {
        QFETCH(QString, input);
        QTEST(OrvaneVersionComparator::extractVersionString(input), "expected");
    }

    void normalizedComponents_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("empty") << "" << QList<qint64>{};
        // Text without digits still counts as one component, 0, while empty input gives no
        // components at all.
        QTest::newRow("letters") << "abc" << QList<qint64>{0};
        QTest::newRow("single") << "v24" << QList<qint64>{24};
        // Everything from the hyphen on goes, including the 4 behind the next dot; otherwise the
        // result would have more than three parts.
        QTest::newRow("pre-release dropped") << "1.2.3-beta.4" << QList<qint64>{1, 2, 3};
        QTest::newRow("trailing letters") << "1.2rc1" << QList<qint64>{1, 2};
        // Twenty digits exceed the qint64 maximum of 9223372036854775807. That part becomes 0, and
        // the parts after it are still read.
        QTest::newRow("too large") << "99999999999999999999.1" << QList<qint64>{0, 1};
    }

    void normalizedComponents()
    {
        QFETCH(QString, input);
        QTEST(OrvaneVersionComparator::normalizedComponents(input), "expected");
    }

    void compare_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("expected");
        // The empty list and {0} compare as equal because absent parts count as zero.
        QTest::newRow("empty and zero") << "" << "0" << 0;
        // 22 is read as 22.0.0, so the second part decides: 0 is below 12.
        QTest::newRow("short lower") << "22" << "22.12.0" << -1;
        QTest::newRow("major higher") << "24" << "22.12.0" << 1;
        QTest::newRow("missing part is zero") << "1.2" << "1.2.0" << 0;
        // As numbers 10 is above 9; a text comparison would put "10" first and give -1.
        QTest::newRow("numeric, not text") << "2026.6.10" << "2026.6.9" << 1;
        QTest::newRow("v prefix") << "v24.18.0" << "24.18.0" << 0;
    }

    void compare()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QTEST(OrvaneVersionComparator::compare(first, second), "expected");
    }

    void rangeExpression_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QList<Range>>("expected"); // empty: no requirement
        // Each alternative around || becomes one Range: an inclusive lower bound, then an
        // exclusive upper bound or nullopt when the range is open above.
        QTest::newRow("two alternatives") << " >=22.12.0 <23 || >=24 "
                                          << QList<Range>{{"22.12.0", "23"}, {"24", std::nullopt}};
        QTest::newRow("comma") << ">=22.12.0,<25" << QList<Range>{{"22.12.0", "25"}};
        QTest::newRow("later lower bound wins") << ">=18 >=20" << QList<Range>{{"20", std::nullopt}};
        // The <= token adds no bound and does not spoil its alternative either, so the range stays
        // open above 24.
        QTest::newRow("<= is no upper bound") << ">=22 <=24" << QList<Range>{{"22", std::nullopt}};
        // This row and the next three hold no usable >= bound, and without one the expression
        // gives no requirement.
        QTest::newRow("greater than") << ">22" << QList<Range>{};
        QTest::newRow("caret") << "^22.0.0" << QList<Range>{};
        QTest::newRow("bare") << "22.12.0" << QList<Range>{};
        QTest::newRow("space after operator") << ">= 22" << QList<Range>{};
        // A < without a version voids the alternative it stands in, even beside a valid lower
        // bound. The next row shows that other alternatives survive this.
        QTest::newRow("lone <") << ">=22 <" << QList<Range>{};
        QTest::newRow("lone < alternative skipped") << ">=22 || <" << QList<Range>{{"22", std::nullopt}};
        QTest::newRow("blank") << "  " << QList<Range>{};
    }

    void rangeExpression()
    {
        QFETCH(QString, expression);
        QFETCH(QList<Range>, expected);
        const auto requirement = NodeRuntimeRequirement::fromExpression(expression);
        // An empty expected list stands for nullopt, so a requirement that came back without
        // ranges would fail here.
        QCOMPARE(requirement.has_value(), !expected.isEmpty());
        if (requirement) {
            QCOMPARE(requirement->ranges, expected);
            // The display text keeps the author's spelling, commas and inner blanks included; just
            // the outer blanks are trimmed.
            QCOMPARE(requirement->displayText, expression.trimmed());
        }
    }

    void isSatisfied_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("expected");
        QTest::newRow("lower bound") << "22.12.0" << true;
        QTest::newRow("v prefix") << "v22.12.5" << true;
        // 23.0.0 equals the bound 23 once missing parts count as zero, so the first range excludes
        // it, and it is still below 24.
        QTest::newRow("upper bound exclusive") << "23.0.0" << false;
        QTest::newRow("below") << "22.11.9" << false;
        QTest::newRow("second range") << "24.0.0" << true;
        // The trailing newline must not matter, as command output usually ends with one.
        QTest::newRow("above") << "25.1.0\n" << true;
        QTest::newRow("word") << "node" << false;
    }

    void isSatisfied()
    {
        QFETCH(QString, version);
        const auto requirement = NodeRuntimeRequirement::fromExpression(QStringLiteral(">=22.12.0 <23 || >=24"));
        QTEST(requirement->isSatisfied(version), "expected");
        // With no known version the requirement counts as unmet, whatever its ranges say.
        QVERIFY(!requirement->isSatisfied(std::nullopt));
    }

    void manifestDecode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("requirement"); // display text, or empty for none
        QTest::newRow("ranges win over minimum")
            << QByteArray(R"({"version":1,"orvaneVersion":"2026.7.2","bundleName":"b","supportedNodeRanges":">=22","minimumNodeVersion":"20"})")
            << true << ">=22";
        // "^22" yields no range, so the minimum is used and turned into an expression: "22.12.0"
        // becomes ">=22.12.0".
        QTest::newRow("unusable ranges fall back to minimum")
            << QByteArray(R"({"version":1,"orvaneVersion":"x","bundleName":"b","supportedNodeRanges":"^22","minimumNodeVersion":"22.12.0"})")
            << true << ">=22.12.0";
        // The manifest still decodes; it merely has no requirement, because the blank after the
        // generated >= leaves that operator without a version.
        QTest::newRow("minimum with a leading space is unusable")
            << QByteArray(R"({"version":1,"orvaneVersion":"x","bundleName":"b","minimumNodeVersion":" 22"})") << true << "";
        QTest::newRow("null optional is absent")
            << QByteArray(R"({"version":1,"orvaneVersion":"x","bundleName":"b","releaseNotes":null,"extra":3})") << true << "";
        QTest::newRow("missing required") << QByteArray(R"({"version":1,"orvaneVersion":"x"})") << false << "";
        QTest::newRow("version as text") << QByteArray(R"({"version":"1","orvaneVersion":"x","bundleName":"b"})") << false << "";
        // A wrong type rejects the whole manifest even for an optional field, whereas null in the
        // row above counts as absent.
        QTest::newRow("optional of wrong type")
            << QByteArray(R"({"version":1,"orvaneVersion":"x","bundleName":"b","minimumNodeVersion":22})") << false << "";
        QTest::newRow("not JSON") << QByteArray("{") << false << "";
    }

    void manifestDecode()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(QString, requirement);
        const auto manifest = OrvaneCoreManifest::decode(json);
        QCOMPARE(manifest.has_value(), decodes);
        if (!manifest)
            return;
        const auto nodeRequirement = manifest->nodeRuntimeRequirement();
        // QString treats null and empty as equal in comparisons, so the empty column also matches
        // a manifest without a requirement.
        QCOMPARE(nodeRequirement ? nodeRequirement->displayText : QString(), requirement);
        // Encoding and decoding again must give an equal manifest, so no field may get lost on the
        // way.
        QCOMPARE(OrvaneCoreManifest::decode(manifest->encode()), manifest);
    }

    void builtManifestAcceptsTheBundledNode()
    {
        // A build may make no manifest, and the test is then skipped; QSKIP leaves the function,
        // so the lines below can dereference it.
        const auto manifest = OrvaneCoreManifest::loadBundled();
        if (!manifest)
            QSKIP("The build made no core manifest");
        QVERIFY(manifest->nodeRuntimeRequirement()->isSatisfied(QStringLiteral("v24.18.0")));
        QCOMPARE(manifest->bundleName, QStringLiteral("orvane-bundle.tar.gz"));
    }
};

QTEST_GUILESS_MAIN(tst_VersionRules)
#include "tst_VersionRules.moc"
