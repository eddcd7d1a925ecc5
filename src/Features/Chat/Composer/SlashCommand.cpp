#include "Features/Chat/Composer/SlashCommand.h"

#include "Features/Chat/Composer/ComposerText.h"

namespace {

SlashCommand command(const char *name, const char *description, bool hasParam)
{
    const QString text = QString::fromLatin1(name);
    return {text, text, QString::fromLatin1(description), hasParam};
}

} // namespace

const QList<SlashCommand> &SlashCommand::all()
{
    static const QList<SlashCommand> table{
        command("/help", "Show help", false),
        command("/status", "View session status", false),
        command("/agent", "Switch agent", true),
        command("/agents", "List agents", false),
        command("/session", "Switch session", true),
        command("/sessions", "List sessions", false),
        command("/model", "Switch model", true),
        command("/models", "List models", false),
        command("/think", "Set thinking level", true),
        command("/verbose", "Verbose output mode", true),
        command("/reasoning", "Reasoning mode toggle", true),
        command("/usage", "Usage display mode", true),
        command("/elevated", "Elevated permission mode", true),
        command("/activation", "Activation mode", true),
        command("/deliver", "Message delivery toggle", true),
        command("/new", "Reset session", false),
        command("/reset", "Reset session", false),
        command("/abort", "Abort current run", false),
        command("/settings", "Open settings", false),
        command("/exit", "Exit app", false),
        command("/skills", "Use a skill", true),
        command("/collab", "Multi-agent collab task", true),
    };
    return table;
}

QList<SlashCommand> SlashCommand::filtered(const QString &inputText)
{
    const QString typed = ComposerText::trimSpacesAndTabs(inputText);
    if (!typed.startsWith(u'/') || typed.mid(1).contains(u' '))
        return {};
    if (typed.size() == 1)
        return all();
    const QString prefix = typed.toLower();
    QList<SlashCommand> rows;
    for (const SlashCommand &row : all()) {
        if (row.name.startsWith(prefix))
            rows.append(row);
    }
    return rows;
}
