// The catalog display texts of I18n: agents, skills and plugins.
#include "Localization/I18n.h"
#include "Platform/TextBoundaries.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// The candidate languages end in English, so an English table text is preferred to `fallback`.
QString valueOr(const QString &key, const QString &locale, const QString &fallback)
{
    return I18n::value(key, locale).value_or(fallback);
}

// The kind of an installed plugin that has no catalog record; it selects the table keys and the
// built-in texts.
enum class Family { Provider, Browser, Speech, Memory, Proxy, Runtime, Plugin };

struct FamilyInfo
{
    // Becomes part of the table key, so changing it cuts the link to existing translations.
    QString token;
    // The leading space belongs to the suffix: it is both matched when stripping a name and
    // written when adding the suffix back.
    QString nameSuffix;
    QString category;
};

// Runtime and Plugin have no suffix, so their default name is the base name alone.
FamilyInfo info(Family family)
{
    switch (family) {
    case Family::Provider: return {"provider", " Provider", "Provider"};
    case Family::Browser: return {"browser", " Browser", "Browser"};
    case Family::Speech: return {"speech", " Speech", "Speech"};
    case Family::Memory: return {"memory", " Memory", "Memory"};
    case Family::Proxy: return {"proxy", " Proxy", "Proxy"};
    case Family::Runtime: return {"runtime", "", "Runtime"};
    case Family::Plugin: break;
    }
    return {"plugin", "", "Plugin"};
}

// English text for when the tables give no usable description. Only the Provider sentence uses
// `baseName`.
QString defaultDescription(Family family, const QString &baseName)
{
    switch (family) {
    case Family::Provider: return QStringLiteral("Model provider for connecting Orvane to ") + baseName + QStringLiteral(" models.");
    case Family::Browser: return QStringLiteral("Browser automation capability for opening pages, inspecting content, and interacting with websites.");
    case Family::Speech: return QStringLiteral("Speech capability for transcription, voice, or audio-related model workflows.");
    case Family::Memory: return QStringLiteral("Memory storage capability for retaining reusable context across Orvane sessions.");
    case Family::Proxy: return QStringLiteral("Proxy capability for routing model requests through a compatible provider or local service.");
    case Family::Runtime: return QStringLiteral("Core runtime capability used by Orvane to provide built-in plugin behavior.");
    case Family::Plugin: break;
    }
    return QStringLiteral("Installed Orvane plugin.");
}

// Guesses the family from words found anywhere in the channel, id or source. The first match wins,
// so the order is a priority: a text with both "memory" and "provider" is Memory, and "provider"
// counts only when nothing else fits.
Family installedPluginFamily(const I18n::InstalledPluginFields &plugin)
{
    // The spaces keep a word from forming across the border of two fields.
    const QString text = (plugin.channel + QLatin1Char(' ') + plugin.pluginId + QLatin1Char(' ') + plugin.source).toLower();
    const auto has = [&text](const char *word) { return text.contains(QLatin1String(word)); };
    if (has("browser")) return Family::Browser;
    if (has("speech") || has("elevenlabs") || has("deepgram")) return Family::Speech;
    if (has("memory")) return Family::Memory;
    if (has("proxy")) return Family::Proxy;
    if (has("runtime") || has("core")) return Family::Runtime;
    if (has("provider")) return Family::Provider;
    return Family::Plugin;
}

// Spells one piece of an identifier for display: known words from the table, one or two letters in
// capitals ("qa" gives "QA"), others with a capital first letter and the rest unchanged.
QString humanizedInstalledPluginWord(const QString &piece)
{
    // Keys must be lowercase, because the piece is lowercased before the lookup.
    static const QHash<QString, QString> words = {
        {"ai", "AI"}, {"api", "API"}, {"cli", "CLI"}, {"http", "HTTP"}, {"imessage", "iMessage"},
        {"irc", "IRC"}, {"llm", "LLM"}, {"lmstudio", "LM Studio"}, {"mcp", "MCP"}, {"msteams", "MS Teams"},
        {"openai", "OpenAI"}, {"opencode", "OpenCode"}, {"openrouter", "OpenRouter"}, {"rpc", "RPC"},
        {"sglang", "SGLang"}, {"sms", "SMS"}, {"tts", "TTS"}, {"xai", "xAI"}, {"zai", "Z.ai"},
    };
    const auto known = words.constFind(piece.toLower());
    if (known != words.constEnd())
        return *known;
    if (piece.size() < 3)
        return piece.toUpper();
    return piece.left(1).toUpper() + piece.mid(1);
}

// Makes a title from the last path segment: "@team/voice_notes-plugin" loses its scope and ending
// and becomes "Voice Notes". Returns nothing if only separators are left, so the caller can try
// another identifier.
std::optional<QString> readableName(const QString &identifier)
{
    const QStringList parts = identifier.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString last = parts.isEmpty() ? identifier : parts.last();
    // The endings are tested in this order, once each: "x-plugin-provider" loses both,
    // "x-provider-plugin" only the last.
    if (last.endsWith(QLatin1String("-provider")))
        last.chop(9);
    if (last.endsWith(QLatin1String("-plugin")))
        last.chop(7);
    QStringList words;
    for (const QString &piece : last.split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts))
        words.append(humanizedInstalledPluginWord(piece));
    const QString name = words.join(QLatin1Char(' ')).trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

QString installedPluginBaseNameCandidate(const I18n::InstalledPluginFields &plugin)
{
    // A channel with a slash or a leading @ looks like a package name, so the plugin id is tried
    // first; otherwise the channel is.
    const bool scoped = plugin.channel.contains(QLatin1Char('/')) || plugin.channel.startsWith(QLatin1Char('@'));
    const QString first = scoped ? plugin.pluginId : plugin.channel;
    const QString second = scoped ? plugin.channel : plugin.pluginId;
    if (const auto name = readableName(first))
        return *name;
    if (const auto name = readableName(second))
        return *name;
    // Neither identifier gave a name, so the preferred one is returned raw and may be empty.
    return first;
}

// Removes the family word so that the caller or a template can add it without doubling. In the
// Memory family "Notes Memory" becomes "Notes", while "InMemory" stays because the suffix starts
// with a space.
QString baseNameWithoutFamilySuffix(const QString &candidate, const FamilyInfo &family)
{
    QString base = candidate;
    if (!family.nameSuffix.isEmpty() && base.contains(family.nameSuffix, Qt::CaseInsensitive)
        && base.toLower().endsWith(family.nameSuffix.toLower()))
        base.chop(family.nameSuffix.size());
    return base.trimmed();
}

// Tells whether a text is an identifier rather than a title: it starts with @, contains a slash,
// or equals the plugin id apart from case and outer spaces.
bool looksLikeRawPluginIdentifier(const QString &text, const QString &pluginId)
{
    const QString normalized = text.trimmed().toLower();
    if (normalized.isEmpty())
        return false;
    if (normalized.startsWith(QLatin1Char('@')) || normalized.contains(QLatin1Char('/')))
        return true;
    return normalized == pluginId.trimmed().toLower();
}

// A family text: the table's template formatted with the base name, unless
// that gives nothing usable.
QString familyText(const QString &key, const QString &locale, const QString &baseName, const QString &fallback,
                   const QString &pluginId)
{
    QString text = fallback;
    if (const auto found = I18n::value(key, locale))
        text = I18n::formatPrintf(*found, {baseName});
    text = text.trimmed();
    // With plugin id "notes", a template that yields just "Notes" is rejected here. The fallback
    // is returned without this test, so it can still look like an identifier.
    if (text.isEmpty() || looksLikeRawPluginIdentifier(text, pluginId))
        return fallback;
    return text;
}

// The fallback is a template as well and must hold a placeholder, or the argument is lost.
QString formatted(const QString &key, const QString &locale, const QString &fallback, const QString &argument)
{
    return I18n::formatPrintf(valueOr(key, locale, fallback), {argument});
}

} // namespace

I18nAgentDisplay I18n::agentDisplay(const AgentFields &agent, const QString &locale)
{
    // The slug puts dots where the id has other signs: id "code-reviewer" has its name under
    // "agents.code.reviewer.name".
    const QString prefix = QStringLiteral("agents.") + slug(agent.id);
    const auto text = [&](const char *field, const QString &fallback) {
        return valueOr(prefix + QLatin1Char('.') + QLatin1String(field), locale, fallback);
    };
    const auto optionalText = [&](const char *field, const std::optional<QString> &fallback) {
        const auto found = value(prefix + QLatin1Char('.') + QLatin1String(field), locale);
        // The record's text is considered only when the tables have none; nonBlankTrimmed then
        // decides on whichever was chosen.
        return nonBlankTrimmed(found ? found : fallback);
    };
    // Values are matched to I18nAgentDisplay by position, and most are plain strings, so a swap
    // would still compile. `content` comes last here but before `specialty` in AgentFields.
    return {text("name", agent.name),
            text("division", agent.division),
            text("description", agent.description),
            text("vibe", agent.vibe),
            optionalText("specialty", agent.specialty),
            optionalText("whenToUse", agent.whenToUse),
            text("content", agent.content)};
}

I18nSkillDisplay I18n::skillDisplay(const SkillFields &item, const QString &locale)
{
    const QString prefix = QStringLiteral("skills.catalog.") + slug(item.name);
    // The documentation is stored under ".content", not under its field name.
    return {valueOr(prefix + QStringLiteral(".displayName"), locale, item.displayName),
            valueOr(prefix + QStringLiteral(".description"), locale, item.description),
            valueOr(prefix + QStringLiteral(".content"), locale, item.documentationMarkdown)};
}

I18nPluginDisplay I18n::pluginDisplay(const PluginFields &item, const QString &locale)
{
    const QString prefix = QStringLiteral("plugins.catalog.") + slug(item.name);
    QStringList capabilities;
    // Translations are tied to the position in the record's list, so reordering the capabilities
    // there would attach them to the wrong entries.
    for (qsizetype i = 0; i < item.capabilities.size(); ++i)
        capabilities.append(valueOr(prefix + QStringLiteral(".capabilities.") + QString::number(i), locale,
                                    item.capabilities.at(i)));
    return {valueOr(prefix + QStringLiteral(".displayName"), locale, item.displayName),
            valueOr(prefix + QStringLiteral(".description"), locale, item.description),
            valueOr(prefix + QStringLiteral(".longDescription"), locale, item.longDescription),
            valueOr(prefix + QStringLiteral(".category"), locale, item.category),
            capabilities};
}

I18nSkillDisplay I18n::installedSkillDisplay(const InstalledSkillFields &skill,
                                             const std::optional<SkillFields> &catalogItem, const QString &locale)
{
    // A catalog record takes over completely; the installed fields then go unused.
    if (catalogItem)
        return skillDisplay(*catalogItem, locale);
    const QString prefix = QStringLiteral("skills.installed.") + slug(skill.name);
    const auto localized = [&](const char *field) { return nonBlankTrimmed(value(prefix + QLatin1String(field), locale)); };

    // Settled first, because the description template takes the name and the content template
    // takes both.
    const QString displayName = localized(".displayName").value_or(skill.name);
    QString description;
    // Tried in order: the skill's own translation, the general template filled with the name, the
    // skill's own description, a fixed English text. A general template in the tables therefore
    // wins over skill.description.
    if (const auto own = localized(".description"))
        description = *own;
    else if (const auto fallback = value(QStringLiteral("skills.installed.fallback.description"), locale))
        description = formatPrintf(*fallback, {displayName});
    else
        description = skill.description.trimmed().isEmpty() ? QStringLiteral("Installed skill") : skill.description.trimmed();

    QString content;
    // Same order as for the description, except that the finished description is the last resort.
    if (const auto own = localized(".content"))
        content = *own;
    else if (const auto fallback = value(QStringLiteral("skills.installed.fallback.content"), locale))
        content = formatPrintf(*fallback, {displayName, description});
    else
        content = description;
    return {displayName, description, content};
}

I18nPluginDisplay I18n::installedPluginDisplay(const InstalledPluginFields &plugin,
                                               const std::optional<PluginFields> &catalogItem, const QString &locale)
{
    if (catalogItem)
        return pluginDisplay(*catalogItem, locale);
    const Family family = installedPluginFamily(plugin);
    const FamilyInfo familyInfo = info(family);
    // The suffix is stripped and then added back, so "notes-memory" in the Memory family gives
    // base "Notes" and default name "Notes Memory", not a doubled word.
    const QString baseName = baseNameWithoutFamilySuffix(installedPluginBaseNameCandidate(plugin), familyInfo);
    const QString defaultName = baseName + familyInfo.nameSuffix;
    const QString keyPrefix = QStringLiteral("plugins.installed.family.") + familyInfo.token;

    const QString displayName = familyText(keyPrefix + QStringLiteral(".displayName"), locale, baseName, defaultName,
                                           plugin.pluginId);
    const QString description = familyText(keyPrefix + QStringLiteral(".description"), locale, baseName,
                                           defaultDescription(family, baseName), plugin.pluginId);
    const QString category = valueOr(keyPrefix + QStringLiteral(".category"), locale, familyInfo.category);
    const QString status = plugin.enabled ? valueOr(QStringLiteral("catalog.status.loaded"), locale, QStringLiteral("Loaded"))
                                          : valueOr(QStringLiteral("catalog.status.disabled"), locale, QStringLiteral("Disabled"));

    // The empty entries become blank lines when joined, which Markdown needs to start a new
    // paragraph.
    QStringList lines{description, QString(),
                      formatted(QStringLiteral("plugins.installed.detail.pluginId"), locale,
                                QStringLiteral("**Plugin ID:** `%@`"), plugin.pluginId),
                      QString(),
                      formatted(QStringLiteral("plugins.installed.detail.status"), locale,
                                QStringLiteral("**Status:** %@"), status)};
    // The version paragraph brings its own blank line, so leaving it out leaves no gap at the end.
    if (!plugin.version.trimmed().isEmpty()) {
        lines.append(QString());
        lines.append(formatted(QStringLiteral("plugins.installed.detail.version"), locale,
                               QStringLiteral("**Version:** %@"), plugin.version));
    }
    // The joined lines serve as the long description, and the category doubles as the only
    // capability.
    return {displayName, description, lines.join(QLatin1Char('\n')), category, {category}};
}

// Merges both lists for searching, localized texts first, and drops blanks and repeats. {"Notes"}
// with {"notes ", "Memo"} gives "Notes", "Memo".
QStringList I18n::localizedSearchFields(const QStringList &localized, const QStringList &untranslated)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &text : localized + untranslated) {
        // Used for comparison only; the text itself is kept with its case and spaces.
        const QString matchKey = text.trimmed().toLower();
        if (matchKey.isEmpty() || seen.contains(matchKey))
            continue;
        seen.insert(matchKey);
        result.append(text);
    }
    return result;
}
