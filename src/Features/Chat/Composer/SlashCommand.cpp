/*
 * Holds the fixed table of slash commands and narrows it to those matching what has been typed so
 * far. The table is built once, and filtered() returns copies of its rows in table order, so a
 * change to the table reaches both the full list and the suggestions.
 */
#include "Features/Chat/Composer/SlashCommand.h"

#include "Features/Chat/Composer/ComposerText.h"
#include "Localization/I18n.h"

namespace {

// The values follow the member order of SlashCommand, where the description key comes last
// although it is the second argument here. The name doubles as the id.
SlashCommand command(const char *name, const char *key, const char *description, bool hasParam)
{
    const QString text = QString::fromLatin1(name);
    return {text, text, QString::fromLatin1(description), hasParam, QString::fromLatin1(key)};
}

} // namespace

const QList<SlashCommand> &SlashCommand::all()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const QList<SlashCommand> table{
        command("/help", "chat.slash.help", "Show help", false),
        command("/status", "chat.slash.status", "View session status", false),
        command("/agent", "chat.slash.agent", "Switch agent", true),
        command("/agents", "chat.slash.agents", "List agents", false),
        command("/session", "chat.slash.session", "Switch session", true),
        command("/sessions", "chat.slash.sessions", "List sessions", false),
        command("/model", "chat.slash.model", "Switch model", true),
        command("/models", "chat.slash.models", "List models", false),
        command("/think", "chat.slash.think", "Set thinking level", true),
        command("/verbose", "chat.slash.verbose", "Verbose output mode", true),
        command("/reasoning", "chat.slash.reasoning", "Reasoning mode toggle", true),
        command("/usage", "chat.slash.usage", "Usage display mode", true),
        command("/elevated", "chat.slash.elevated", "Elevated permission mode", true),
        command("/activation", "chat.slash.activation", "Activation mode", true),
        command("/deliver", "chat.slash.deliver", "Message delivery toggle", true),
        command("/new", "chat.slash.new", "Reset session", false),
        command("/reset", "chat.slash.reset", "Reset session", false),
        command("/abort", "chat.slash.abort", "Abort current run", false),
        command("/settings", "chat.slash.settings", "Open settings", false),
        command("/exit", "chat.slash.exit", "Exit app", false),
        command("/skills", "chat.slash.skills", "Use a skill", true),
        command("/collab", "chat.slash.collab", "Multi-agent collab task", true),
    };
    return table;
}

QString SlashCommand::localizedDescription() const
{
    return I18n::t(descriptionKey, description);
}

QList<SlashCommand> SlashCommand::filtered(const QString &inputText)
{
    const QString typed = ComposerText::trimSpacesAndTabs(inputText);
    // A space after the slash means an argument has begun: "/model x" offers nothing, while
    // "/model" still offers "/model" and "/models".
    if (!typed.startsWith(u'/') || typed.mid(1).contains(u' '))
        return {};
    if (typed.size() == 1)
        return all();
    // The table's names are lower case, so lowering the typed text makes the match ignore case:
    // "/SE" finds "/session", "/sessions" and "/settings".
    const QString prefix = typed.toLower();
    QList<SlashCommand> rows;
    for (const SlashCommand &row : all()) {
        if (row.name.startsWith(prefix))
            rows.append(row);
    }
    return rows;
}
