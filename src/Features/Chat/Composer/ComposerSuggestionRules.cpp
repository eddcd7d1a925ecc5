/*
 * Derives from the composer text alone which panel is open and what it offers. For skills,
 * skillsQuery extracts the query, showSkillsPanel decides on visibility and filteredSkills
 * searches the ready skills. Agents follow the same pattern after "@". Visibility and filtering
 * are separate questions, so a panel can be open with an empty list. The flag for a fresh pick
 * comes from the caller, and the keeps functions tell whether it still applies.
 */
#include "Features/Chat/Composer/ComposerSuggestionRules.h"

#include "Features/Chat/Composer/ComposerText.h"

namespace {

const QString skillsCommand = QStringLiteral("/skills");

std::optional<I18n::SkillFields> catalogItem(const QString &name, const ComposerSuggestionRules::SkillCatalog &catalog)
{
    // The first item of each name wins.
    for (const I18n::SkillFields &item : catalog) {
        if (item.name == name)
            return item;
    }
    return std::nullopt;
}

// Builds one lower-case text to search in. The skill's own description and source are included
// even when the catalog has an item for it.
QString searchText(const ComposerSkill &skill, const ComposerSuggestionRules::SkillCatalog &catalog)
{
    const std::optional<I18n::SkillFields> item = catalogItem(skill.name, catalog);
    QStringList localized{skill.name};
    QStringList plain;
    if (item) {
        const I18nSkillDisplay display = I18n::skillDisplay(*item, I18n::currentLocaleIdentifier());
        localized << display.displayName << display.description;
        plain << item->displayName << item->description;
    } else {
        // The empty display name keeps localized at the same three positions as in the catalog
        // branch, and plain likewise stays at four entries.
        localized << QString() << skill.description;
        plain << skill.name << skill.description;
    }
    plain << skill.description << skill.source;
    // Lower-cased because skillsQuery returns its query in lower case. As the fields are joined, a
    // query with a space can match across two of them.
    return I18n::localizedSearchFields(localized, plain).join(u' ').toLower();
}

} // namespace

namespace ComposerSuggestionRules {

QList<ComposerSkill> readySkills(const QList<ComposerSkill> &skills)
{
    QList<ComposerSkill> ready;
    for (const ComposerSkill &skill : skills) {
        if (skill.ready)
            ready.append(skill);
    }
    return ready;
}

std::optional<QString> skillsQuery(const QString &inputText)
{
    // Most texts are no skills command: they are not lowered whole at every keystroke.
    const QString trimmed = ComposerText::trimSpacesAndTabs(inputText);
    if (!trimmed.startsWith(skillsCommand, Qt::CaseInsensitive))
        return std::nullopt;
    const QString typed = trimmed.toLower();
    // Trimming has already turned "/skills " into "/skills", so both give an empty query, which
    // lists every ready skill.
    if (typed == skillsCommand)
        return QString();
    // The space is required, so "/skillset" is no query. "/Skills  Web " gives "web".
    if (typed.startsWith(skillsCommand + u' '))
        return ComposerText::trimSpacesAndTabs(typed.mid(skillsCommand.size() + 1));
    return std::nullopt;
}

bool showSkillsPanel(const QString &inputText, bool skillJustSelected, const QList<ComposerSkill> &skills)
{
    if (skillJustSelected)
        return false;
    const std::optional<QString> query = skillsQuery(inputText);
    // A second word, as in "/skills web find it", is taken as the message and closes the panel.
    // Matches are not counted here, only ready skills.
    return query && !query->contains(u' ') && !readySkills(skills).isEmpty();
}

QList<ComposerSkill> filteredSkills(const QString &inputText, const QList<ComposerSkill> &skills,
                                    const SkillCatalog &catalog)
{
    const std::optional<QString> query = skillsQuery(inputText);
    if (!query)
        return {};
    const QList<ComposerSkill> ready = readySkills(skills);
    if (query->isEmpty())
        return ready;
    QList<ComposerSkill> matches;
    for (const ComposerSkill &skill : ready) {
        if (searchText(skill, catalog).contains(*query))
            matches.append(skill);
    }
    return matches;
}

std::optional<QString> skillDescription(const ComposerSkill &skill, const SkillCatalog &catalog)
{
    const std::optional<I18n::SkillFields> item = catalogItem(skill.name, catalog);
    // A catalog item takes precedence even if its description is blank. The result is then
    // nothing, not the skill's own description.
    const QString text = item ? I18n::skillDisplay(*item, I18n::currentLocaleIdentifier()).description
                              : skill.description;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text.trimmed();
}

bool showAgentPanel(const QString &inputText, bool agentJustSelected, const QList<AgentOption> &agents)
{
    const QString typed = ComposerText::trimSpacesAndTabs(inputText);
    // Trailing blanks are trimmed first, so "@bo " keeps the panel open, while "@bo hi" closes it.
    return !agentJustSelected && typed.startsWith(u'@') && !agents.isEmpty() && !typed.mid(1).contains(u' ');
}

QList<AgentOption> filteredAgents(const QString &inputText, const QList<AgentOption> &agents)
{
    const QString typed = ComposerText::trimSpacesAndTabs(inputText);
    if (!typed.startsWith(u'@'))
        return {};
    const QString query = typed.mid(1).toLower();
    if (query.contains(u' '))
        return {};
    // A lone "@" offers all agents in their given order.
    if (query.isEmpty())
        return agents;
    QList<AgentOption> matches;
    for (const AgentOption &agent : agents) {
        // Matches anywhere in the name or the id, so "@ob" finds bob.
        if (agent.name.toLower().contains(query) || agent.id.toLower().contains(query))
            matches.append(agent);
    }
    return matches;
}

bool keepsSkillPick(const QString &inputText)
{
    // The trimmed text needs something after the space: "/skills web" keeps the pick, but going
    // back to "/skills " releases it and the panel may open again.
    return ComposerText::trimSpacesAndTabs(inputText).toLower().startsWith(skillsCommand + u' ');
}

bool keepsAgentPick(const QString &inputText)
{
    // The message after the name doesn't matter here; the pick is released once the text no longer
    // starts with "@".
    return ComposerText::trimSpacesAndTabs(inputText).startsWith(u'@');
}

} // namespace ComposerSuggestionRules
