/*
 * Checks how a catalogue entry is turned into the persona files, and the rules for installed ids
 * and colours. The content is first split by its second-level headings into a soul half and a
 * working half, and the file builders then add the entry's other fields and fill in for an empty
 * half. The split is tested by itself before the finished files, so a failure there points to the
 * cause of later ones. Expected texts are exact, including blank lines.
 */
#include "Features/Agents/Marketplace/MarketplaceAgentInstaller.h"
#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Features/Agents/Marketplace/MarketplaceColor.h"
#include "Features/Agents/Marketplace/MarketplaceContentConverter.h"

#include <QColor>
#include <QTest>

using namespace MarketplaceContentConverter;

namespace {
// std::nullopt means that an optional field is absent, while QString() means present but empty;
// the tests use both. The values below follow the field order of MarketplaceAgent, so reordering
// its members breaks this.
MarketplaceAgent entry(const QString &content, std::optional<QString> specialty = std::nullopt,
                       std::optional<QString> whenToUse = std::nullopt, const QString &division = "Testing")
{
    return {"fixture-agent-x", "Probe", "🧪", division, "Finds bugs.", "Curious.", "teal", content, specialty, whenToUse};
}
}

// The persona files made from a catalogue entry, and the small value rules of
// the catalogue pages.
class tst_MarketplaceContentConverter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitContent_data();
    void splitContent();
    void identityMarkdown_data();
    void identityMarkdown();
    void soulAndAgentsFiles();
    void translatedEntryKeepsEnglishStructure();
    void installedAgentId_data();
    void installedAgentId();
    void colorFromText_data();
    void colorFromText();
};

void tst_MarketplaceContentConverter::splitContent_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("soul");
    QTest::addColumn<QString>("agents");
    // Without a heading everything belongs to the working half. Text before the first heading goes
    // there too, as the next row shows.
    QTest::newRow("no heading") << "Intro\nmore" << "" << "Intro\nmore";
    QTest::newRow("preamble, soul, work")
        << "# Title\nIntro\n## Your Identity\nI am.\n\n## Workflow\n1. Go"
        << "## Your Identity\nI am.\n" << "# Title\nIntro\n\n## Workflow\n1. Go";
    // Four soul sections are joined with a blank line between them and leave the working half
    // empty. "Lifestyle" is also taken as soul, although it merely contains "Style".
    QTest::newRow("soul headings in any case")
        << "## COMMUNICATION\na\n## Critical Rules\nb\n## Rules You Must Follow\nc\n## Lifestyle\nd"
        << "## COMMUNICATION\na\n\n## Critical Rules\nb\n\n## Rules You Must Follow\nc\n\n## Lifestyle\nd" << "";
    // A section starts only at two signs and a space. "##Workflow" and "### Style" are ordinary
    // lines and stay with Identity.
    QTest::newRow("no space or three signs stay in the section")
        << "## Identity\n##Workflow\n### Style\nx" << "## Identity\n##Workflow\n### Style\nx" << "";
    // The blank line belongs to the first section, which therefore ends in a line feed. Joining
    // adds two more, so three stand before "## Deliverables".
    QTest::newRow("blank line before a same-half heading doubles")
        << "## Workflow\na\n\n## Deliverables\nb" << "" << "## Workflow\na\n\n\n## Deliverables\nb";
    // Only line feeds separate lines, so the soul half keeps its last carriage return and loses
    // the line feed after it.
    QTest::newRow("carriage returns stay") << "## Identity\r\nx\r\n## Work\r\ny"
                                           << "## Identity\r\nx\r" << "## Work\r\ny";
}

void tst_MarketplaceContentConverter::splitContent()
{
    QFETCH(QString, content);
    QFETCH(QString, soul);
    QFETCH(QString, agents);
    // The namespace is spelled out because the test slot of the same name hides the function
    // inside this class. Other converter functions, such as soulMarkdown, have no such slot and
    // need no prefix.
    const SplitContent split = MarketplaceContentConverter::splitContent(content);
    QCOMPARE(split.soul, soul);
    QCOMPARE(split.agents, agents);
}

void tst_MarketplaceContentConverter::identityMarkdown_data()
{
    QTest::addColumn<MarketplaceAgent>("agent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("with specialty") << entry("x", QStringLiteral("Fuzzing"))
                                    << "# IDENTITY.md - Who Am I?\n\n- **Name:** Probe\n- **Creature:** Testing Specialist\n"
                                       "- **Vibe:** Curious.\n- **Division:** Testing\n\n---\n\n**Specialty:** Fuzzing\n\nFinds bugs.";
    // An empty specialty is treated like an absent one and its line is left out. An empty division
    // is still written, which leaves two spaces before "Specialist" and one after "Division:".
    QTest::newRow("empty specialty, empty division")
        << entry("x", QString(), std::nullopt, QString())
        << "# IDENTITY.md - Who Am I?\n\n- **Name:** Probe\n- **Creature:**  Specialist\n"
           "- **Vibe:** Curious.\n- **Division:** \n\n---\n\nFinds bugs.";
}

void tst_MarketplaceContentConverter::identityMarkdown()
{
    QFETCH(MarketplaceAgent, agent);
    QFETCH(QString, expected);
    QCOMPARE(MarketplaceContentConverter::identityMarkdown(agent, "en"), expected);
}

void tst_MarketplaceContentConverter::soulAndAgentsFiles()
{
    const MarketplaceAgent plain = entry("Just do it.");
    // The split gives no soul half here, so the whole content is used instead and both files carry
    // the same text.
    QCOMPARE(soulMarkdown(plain, "en"), "Just do it.");
    QCOMPARE(agentsMarkdown(plain, "en"), "Just do it.");

    const MarketplaceAgent soulOnly = entry("## Identity\nMe", QStringLiteral("Fuzzing"), QStringLiteral("Before release"));
    QCOMPARE(soulMarkdown(soulOnly, "en"), "## Identity\nMe");
    // The working half is empty, so the file consists of the added sections alone, "When to Use"
    // before "Specialty", with no blank line at the top.
    QCOMPARE(agentsMarkdown(soulOnly, "en"), "## When to Use\n\nBefore release\n\n## Specialty\n\nFuzzing");
    // Empty optional texts add no headings, so the file can end up empty.
    QCOMPARE(agentsMarkdown(entry("## Style\nMe", QString(), QString()), "en"), "");

    const MarketplaceAgent mixed = entry("## Identity\nMe\n## Workflow\nSteps", std::nullopt, QStringLiteral("Often"));
    QCOMPARE(agentsMarkdown(mixed, "en"), "## Workflow\nSteps\n\n## When to Use\n\nOften");
}

void tst_MarketplaceContentConverter::translatedEntryKeepsEnglishStructure()
{
    const MarketplaceAgent shipped = *MarketplaceCatalog::shared().agent("qa-test-planner");
    const QString identity = MarketplaceContentConverter::identityMarkdown(shipped, "zh-Hans");
    // Only the values are translated. Title, labels and the word "Specialist" stay English, so the
    // file has the same structure in every language.
    QVERIFY(identity.startsWith("# IDENTITY.md - Who Am I?\n\n- **Name:** 测试计划师\n- **Creature:** 测试 Specialist\n"));
    QVERIFY(identity.contains("- **Division:** 测试\n"));
    QVERIFY(agentsMarkdown(shipped, "zh-Hans").contains("\n## When to Use\n\n"));
}

void tst_MarketplaceContentConverter::installedAgentId_data()
{
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "ui-designer" << "ui-designer";
    // Spaces become hyphens, while underscores and punctuation vanish without a replacement, which
    // joins "Design_System" into "designsystem".
    QTest::newRow("case, spaces, punctuation") << "Awesome Design_System!" << "awesome-designsystem";
    QTest::newRow("becomes the design agent") << "Awesome Design System" << "awesome-design-system";
    // Each space gives its own hyphen, so two in a row give two, and the leading one is kept.
    QTest::newRow("hyphens not merged, nothing trimmed") << " a  b-" << "-a--b-";
    QTest::newRow("accents and other scripts stay") << "Café 東京 ٣" << "café-東京-٣";
    // Dots and slashes are dropped, so the id stays a single path component.
    QTest::newRow("path characters dropped") << "../evil/x" << "evilx";
}

void tst_MarketplaceContentConverter::installedAgentId()
{
    QFETCH(QString, entryId);
    QFETCH(QString, expected);
    QCOMPARE(MarketplaceAgentInstaller::installedAgentId(entryId), expected);
}

void tst_MarketplaceContentConverter::colorFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");
    // The fallback for unreadable text. QColor compares 16-bit channels, so the expected colour
    // must be built from the same fractions: 0.5 gives about 32768, while an 8-bit 128 gives 128 ×
    // 257 = 32896 and would not be equal.
    const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    QTest::newRow("hex with #") << "#1A2B3C" << QColor(0x1a, 0x2b, 0x3c);
    QTest::newRow("hex lower, no #") << "1a2b3c" << QColor(0x1a, 0x2b, 0x3c);
    QTest::newRow("# at both ends") << "##1a2b3c#" << QColor(0x1a, 0x2b, 0x3c);
    // Six characters long, so it is read as hex. Reading stops at "z" with the value 0x12, which
    // lands in the lowest byte, the blue channel. With no digit at all the value is 0, which is
    // black and not the grey fallback.
    QTest::newRow("stops at a non-digit") << "12zz56" << QColor(0, 0, 0x12);
    QTest::newRow("no digits") << "zzzzzz" << QColor(0, 0, 0);
    QTest::newRow("name in any case") << "PuRpLe" << QColor::fromRgbF(0.6f, 0.3f, 0.8f);
    // Six letters long like a hex value, so names have to be looked up first; read as hex,
    // "indigo" would give black.
    QTest::newRow("six-letter name") << "indigo" << QColor::fromRgbF(0.3f, 0.2f, 0.8f);
    QTest::newRow("unknown name") << "magenta" << grey;
    // The short three-digit form is not expanded; it counts as an unknown name.
    QTest::newRow("three digits") << "#abc" << grey;
    QTest::newRow("single #") << "#" << grey;
}

void tst_MarketplaceContentConverter::colorFromText()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    QCOMPARE(MarketplaceColor::fromText(text), expected);
}

QTEST_GUILESS_MAIN(tst_MarketplaceContentConverter)
#include "tst_MarketplaceContentConverter.moc"
