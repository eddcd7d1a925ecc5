/*
 * Feeds text listings to SkillsParser::parseSkillsList and compares the summary and the skills
 * that come out. The row cases get a summary, a border and a header put in front of them, so they
 * also prove that those lines yield no skill. Parsed skills are flattened to strings, which lets
 * one comparison cover a whole list and print readable text when it fails. The last test reads a
 * complete listing from a golden file in the source tree.
 */
#include "Features/Skills/Services/SkillsParser.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// name|status|description|source per skill.
QStringList describe(const QList<SkillInfo> &skills)
{
    // The id is left out, since it differs from row to row; everyRowGetsItsOwnId() covers it.
    QStringList lines;
    for (const SkillInfo &skill : skills)
        lines.append(QStringList{skill.name, skillStatusRawValue(skill.status), skill.description, skill.source}.join(u'|'));
    return lines;
}

const QString border = u"┌───────────┬──────────┬──────────┬──────────┐"_s;
const QString header = u"│ Status    │ Skill    │ Description │ Source │"_s;

} // namespace

// Reading the core's skill listing: the summary line and the box table.
class tst_SkillsParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryLine_data()
    {
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<int>("ready");
        QTest::addColumn<int>("total");
        // An empty optional means no output at all; it gives the same 0/0 as text without a
        // summary line.
        QTest::newRow("no output") << std::optional<QString>() << 0 << 0;
        QTest::newRow("before the table") << std::optional<QString>(u"Skills (3/12 ready)\n"_s + border) << 3 << 12;
        QTest::newRow("after the table") << std::optional<QString>(border + u"\n  Skills (3/12 ready)"_s) << 3 << 12;
        QTest::newRow("tab before ready") << std::optional<QString>(u"Skills (1/2\tready)"_s) << 1 << 2;
        QTest::newRow("only the first such line counts")
            << std::optional<QString>(u"Skills (many ready)\nSkills (3/12 ready)"_s) << 0 << 0;
        // 99999999999 is above the int maximum of 2147483647, so that count falls back to 0 while
        // the total of 4 is still read.
        QTest::newRow("too large for a number") << std::optional<QString>(u"Skills (99999999999/4 ready)"_s) << 0 << 4;
        QTest::newRow("no summary") << std::optional<QString>(u"No skills"_s) << 0 << 0;
    }

    void summaryLine()
    {
        QFETCH(std::optional<QString>, output);
        QFETCH(int, ready);
        QFETCH(int, total);
        QCOMPARE(SkillsParser::parseSkillsList(output).summary, (SkillsSummary{ready, total}));
    }

    void tableRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("skills");
        QTest::newRow("status words and emoji before names")
            << u"│ ✓ ready   │ 📄 pdf-tools │ Read PDFs │ orvane-extra │\n"
               "│ ✗ missing │ 🧪 lab-notes │ Notes │ orvane-workspace │\n"
               "│ not ready │ ⚙️ odd │ │ │"_s
            << QStringList{u"pdf-tools|ready|Read PDFs|orvane-extra"_s, u"lab-notes|missing|Notes|orvane-workspace"_s,
                           u"odd|ready||"_s};
        // A blank status cell continues the row above. Name pieces join without a space (web-sea +
        // rch), description pieces with one, and the source of a continuation is dropped.
        QTest::newRow("wrapped name and description")
            << u"│ ✓ ready │ web-sea │ Searches the │ orvane-bundled │\n"
               "│         │ rch     │ web          │ ignored        │\n"
               "│         │         │              │                │"_s
            << QStringList{u"web-search|ready|Searches the web|orvane-bundled"_s};
        QTest::newRow("emoji-only name without continuation gives nothing")
            << u"│ ✓ ready │ 🧪 │ Gone │ orvane-extra │\n│ ✓ ready │ kept │ │ x │"_s
            << QStringList{u"kept|ready||x"_s};
        // With no row to continue, the line starts a skill of its own: status missing, source
        // empty.
        QTest::newRow("continuation before any first row")
            << u"│         │ orphan  │ text │ s │"_s << QStringList{u"orphan|missing|text|"_s};
        // The header is known by its words anywhere in the line, not by their cells, so a data row
        // holding all four is skipped as well.
        QTest::newRow("header words skip a data row too")
            << u"│ Status │ Skill │ Description │ Source │\n│ ✓ ready │ Skill │ Status Description Source │ x │"_s
            << QStringList();
        // Only the third line counts: the first has three cells, the second has text before its
        // bar, and leading blanks are allowed.
        QTest::newRow("too few cells, text before the bar, indentation")
            << u"│ ✓ ready │ short │ cells\nname │ ✓ ready │ a │ b │ c │\n \t│ ✓ ready │ indented │ d │ s │"_s
            << QStringList{u"indented|ready|d|s"_s};
        QTest::newRow("CR LF line ends")
            << u"│ ✓ ready │ one │ first │ s │\r\n│ ✓ ready │ two │ second │ s │\r\n"_s
            << QStringList{u"one|ready|first|s"_s, u"two|ready|second|s"_s};
    }

    void tableRows()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, skills);
        const QString output = u"Skills (1/1 ready)\n"_s + border + u'\n' + header + u'\n' + table;
        QCOMPARE(describe(SkillsParser::parseSkillsList(output).skills), skills);
    }

    void everyRowGetsItsOwnId()
    {
        // Rows alike in every cell stay two skills, and they parse without summary or header.
        const auto listing = SkillsParser::parseSkillsList(u"│ ✓ ready │ a │ │ │\n│ ✓ ready │ a │ │ │"_s);
        QCOMPARE(listing.skills.size(), 2);
        QVERIFY(!listing.skills.at(0).id.isNull());
        QVERIFY(listing.skills.at(0).id != listing.skills.at(1).id);
    }

    // The stand-in core's listing, as its own test pins it.
    void standInListingReads()
    {
        QFile golden(QStringLiteral(ZORVATH_SOURCE_DIR "/tools/orvane-core/test/golden/skills-list.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const auto listing = SkillsParser::parseSkillsList(QString::fromUtf8(golden.readAll()).trimmed());
        QCOMPARE(listing.summary, (SkillsSummary{4, 5}));
        // The missing skill comes first here, so the parser does not put ready skills ahead; the
        // view model does the sorting.
        QCOMPARE(describe(listing.skills),
                 (QStringList{u"lab-notes|missing|Keep lab notes (needs: labnote-render)|orvane-bundled"_s,
                              u"summarize|ready|Summarize long texts|orvane-bundled"_s,
                              u"web-search|ready|Search the web|orvane-bundled"_s,
                              u"pdf-tools|ready|Read, split and merge PDF files, and pull their text and tables out as "
                              "Markdown.|orvane-extra"_s,
                              u"meeting-notes|ready|Turn a meeting transcript into notes: decisions, open questions and "
                              "who does what by when.|orvane-workspace"_s}));
    }
};

QTEST_GUILESS_MAIN(tst_SkillsParser)
#include "tst_SkillsParser.moc"
