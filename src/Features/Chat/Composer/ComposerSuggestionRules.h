#pragma once

#include "Features/Chat/Composer/ComposerSkill.h"
#include "Localization/I18n.h"
#include "Shared/Models/AgentOption.h"

#include <QList>
#include <QString>

#include <optional>

// Which suggestion panel the composer text opens and what it lists: the
// skills after "/skills", the agents after "@".
namespace ComposerSuggestionRules {

using SkillCatalog = QList<I18n::SkillFields>;

QList<ComposerSkill> readySkills(const QList<ComposerSkill> &skills);
// The query after "/skills" (empty for "/skills" alone); nothing outside that context.
std::optional<QString> skillsQuery(const QString &inputText);
bool showSkillsPanel(const QString &inputText, bool skillJustSelected, const QList<ComposerSkill> &skills);
QList<ComposerSkill> filteredSkills(const QString &inputText, const QList<ComposerSkill> &skills,
                                    const SkillCatalog &catalog);
// The catalog's localized description, else the skill's own; nothing when blank.
std::optional<QString> skillDescription(const ComposerSkill &skill, const SkillCatalog &catalog);

bool showAgentPanel(const QString &inputText, bool agentJustSelected, const QList<AgentOption> &agents);
QList<AgentOption> filteredAgents(const QString &inputText, const QList<AgentOption> &agents);

// Whether a pick still holds its panel closed for this text.
bool keepsSkillPick(const QString &inputText);
bool keepsAgentPick(const QString &inputText);

} // namespace ComposerSuggestionRules
