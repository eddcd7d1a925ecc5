/*
 * Turns printed text into a list of skills and a pair of counts. parseSkillsList splits the text
 * once, then parseTable and parseSummary each go over the lines on their own, so one can come back
 * empty while the other succeeds. parseTable keeps one skill open at a time: continueSkill adds
 * wrapped text to it, and completeSkill closes it.
 */
#include "Features/Skills/Services/SkillsParser.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QChar tableBar(0x2502);

QStringList outputLines(const QString &output)
{
    // Each character splits by itself, so "\r\n" leaves an empty line between two lines, which
    // both passes skip.
    static const QRegularExpression newline(QStringLiteral("[\\n\\r\\x{000B}\\x{000C}\\x{0085}\\x{2028}\\x{2029}]"));
    return output.split(newline);
}

SkillsSummary parseSummary(const QStringList &lines)
{
    for (const QString &line : lines) {
        // The first line with both texts settles the result, even when its counts cannot be read.
        // "Skills (3/10 ready)" matches as "(3/10 ready)", which splits into 3 and 10.
        if (!line.contains(QLatin1String("Skills (")) || !line.contains(QLatin1String("ready)")))
            continue;
        static const QRegularExpression counts(QStringLiteral("\\((\\d+)/(\\d+)\\s+ready\\)"));
        const QRegularExpressionMatch match = counts.match(line);
        if (!match.hasMatch())
            return {};
        static const QRegularExpression nonDigit(QStringLiteral("[^0-9]"));
        const QStringList numbers = match.captured().split(nonDigit, Qt::SkipEmptyParts);
        if (numbers.size() < 2)
            return {};
        return {numbers.at(0).toInt(), numbers.at(1).toInt()};
    }
    return {};
}

struct PendingSkill
{
    std::optional<QString> status;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> source;
};

void completeSkill(const std::optional<PendingSkill> &pending, QList<SkillInfo> &skills)
{
    // A skill without a name is dropped here, whatever its other cells held.
    if (!pending || !pending->name || pending->name->isEmpty())
        return;
    const bool ready = pending->status && pending->status->contains(QLatin1String("ready"));
    skills.append({QUuid::createUuid(), *pending->name, ready ? SkillStatus::Ready : SkillStatus::Missing,
                   pending->description.value_or(QString()), pending->source.value_or(QString()),
                   pending->source.value_or(QString())});
}

bool isHeaderRow(const QString &line)
{
    return line.contains(QLatin1String("Status")) && line.contains(QLatin1String("Skill"))
           && line.contains(QLatin1String("Description")) && line.contains(QLatin1String("Source"));
}

void continueSkill(PendingSkill &pending, const QString &name, const QString &description)
{
    // Pieces of a name join without a space, those of a description with one: "my-long-" and
    // "name" give "my-long-name", "Reads" and "files" give "Reads files".
    if (!name.isEmpty())
        pending.name = pending.name.value_or(QString()) + name;
    if (!description.isEmpty())
        pending.description = (pending.description.value_or(QString()) + QLatin1Char(' ') + description).trimmed();
}

QList<SkillInfo> parseTable(const QStringList &lines)
{
    QList<SkillInfo> skills;
    std::optional<PendingSkill> pending;
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(tableBar) || isHeaderRow(line))
            continue;
        QStringList cells = line.split(tableBar);
        // "│ ready │ foo │ text │ src │" splits into six parts with an empty one at each end, so
        // the four columns sit at 1 to 4 and fewer than five parts cannot hold them.
        if (cells.size() < 5)
            continue;
        for (QString &cell : cells)
            cell = cell.trimmed();
        const QString name = SkillsParser::nameFragment(cells.at(2));
        // Only the first line of a skill fills the status cell; a blank one marks a continuation.
        if (!cells.at(1).isEmpty()) {
            completeSkill(pending, skills);
            pending = PendingSkill{cells.at(1), name, cells.at(3), cells.at(4)};
            continue;
        }
        if (!pending)
            pending = PendingSkill{};
        continueSkill(*pending, name, cells.at(3));
    }
    // No further row follows to close the last skill.
    completeSkill(pending, skills);
    return skills;
}

} // namespace

namespace SkillsParser {

QString nameFragment(const QString &skillCell)
{
    // Both halves of an emoji's surrogate pair lie above 0x7F, so the scan stops at the space
    // after it and trimming removes that. A cell with no ASCII at all gives an empty name.
    for (qsizetype index = 0; index < skillCell.size(); ++index) {
        if (skillCell.at(index).unicode() < 0x80)
            return skillCell.mid(index).trimmed();
    }
    return {};
}

Listing parseSkillsList(const std::optional<QString> &output)
{
    if (!output)
        return {};
    const QStringList lines = outputLines(*output);
    return {parseTable(lines), parseSummary(lines)};
}

} // namespace SkillsParser
