/*
 * Holds the rules for reasoning effort: its text forms, which efforts a model offers, and how
 * picks are saved per model. The raw text is the common base, used for settings, label keys and
 * most request values. Model support is decided by searching the model name for known words, and
 * saved picks are turned back into efforts through the same raw text.
 */
#include "Features/Chat/Models/ThinkingEffort.h"

#include <QSettings>
#include <QVariantMap>


namespace {

constexpr QLatin1String operator""_L1(const char *text, size_t size)
{
    return QLatin1String(text, qsizetype(size));
}

struct Family
{
    QList<QLatin1String> words;
    QList<ThinkingEffort> efforts;
};

// Order matters, since the first family with a matching word wins: "deepseek-qwen-7b" gets the
// deepseek row, which lacks low.
const QList<Family> &families()
{
    using E = ThinkingEffort;
    static const QList<Family> table{
        {{"grok"_L1}, {E::auto_, E::off}},
        {{"gpt"_L1, "o1"_L1, "o3"_L1, "o4"_L1}, {E::auto_, E::off, E::minimal, E::low, E::medium, E::high}},
        {{"gemini"_L1}, {E::auto_, E::off, E::low, E::high}},
        {{"deepseek"_L1}, {E::auto_, E::off, E::medium, E::high}},
        {{"qwen"_L1, "glm"_L1, "minimax"_L1, "kimi"_L1, "doubao"_L1}, {E::auto_, E::off, E::low, E::medium, E::high}},
    };
    return table;
}

} // namespace

namespace ThinkingEffortRules {

// These texts are also what the settings store, so changing one makes earlier saved picks
// unreadable.
QString rawValue(ThinkingEffort effort)
{
    switch (effort) {
    case ThinkingEffort::auto_: return QStringLiteral("auto");
    case ThinkingEffort::off: return QStringLiteral("off");
    case ThinkingEffort::minimal: return QStringLiteral("minimal");
    case ThinkingEffort::low: return QStringLiteral("low");
    case ThinkingEffort::medium: return QStringLiteral("medium");
    case ThinkingEffort::high: return QStringLiteral("high");
    }
    return {};
}

std::optional<ThinkingEffort> fromRawValue(const QString &raw)
{
    // Searches allCases(), so a new effort must be listed there as well or its text won't read
    // back.
    for (ThinkingEffort effort : allCases()) {
        if (rawValue(effort) == raw)
            return effort;
    }
    return std::nullopt;
}

QString labelKey(ThinkingEffort effort)
{
    return QStringLiteral("composer.effort.") + rawValue(effort);
}

std::optional<QString> wireValue(ThinkingEffort effort)
{
    if (effort == ThinkingEffort::auto_)
        return std::nullopt;
    // Off is spelled "none" here, while sessionLevelValue sends "off".
    return effort == ThinkingEffort::off ? QStringLiteral("none") : rawValue(effort);
}

std::optional<QString> sessionLevelValue(ThinkingEffort effort)
{
    if (effort == ThinkingEffort::auto_)
        return std::nullopt;
    return rawValue(effort);
}

QList<ThinkingEffort> allCases()
{
    using E = ThinkingEffort;
    return {E::auto_, E::off, E::minimal, E::low, E::medium, E::high};
}

QList<ThinkingEffort> supported(const QString &modelId)
{
    // Drops any provider prefix, so "lab/GPT-x" becomes "gpt-x". Without a slash, lastIndexOf
    // gives -1 and mid(0) keeps the whole name.
    const QString name = modelId.mid(modelId.lastIndexOf(QLatin1Char('/')) + 1).toLower();
    for (const Family &family : families()) {
        for (QLatin1String word : family.words) {
            if (name.contains(word))
                return family.efforts;
        }
    }
    return {ThinkingEffort::auto_};
}

ThinkingEffort clamp(ThinkingEffort effort, const QString &modelId)
{
    // Falls back to auto rather than the nearest level: medium on a gemini model becomes auto.
    // Every supported list contains auto, so the result is one the model offers.
    return supported(modelId).contains(effort) ? effort : ThinkingEffort::auto_;
}

bool isGatewayRejection(const std::optional<QString> &message)
{
    if (!message || message->isEmpty())
        return false;
    const QString text = message->toLower();
    const bool mentionsThinking = text.contains(QLatin1String("thinking")) || text.contains(QLatin1String("reasoning"));
    static const char *const refusals[] = {"unsupported", "not supported", "invalid", "unknown",
                                           "must be", "not allowed", "not a valid"};
    bool refused = false;
    for (const char *word : refusals)
        refused = refused || text.contains(QLatin1String(word));
    // Both parts are needed: "Unsupported thinking level" counts, but "unknown model" doesn't, as
    // it says nothing of thinking.
    return mentionsThinking && refused;
}

} // namespace ThinkingEffortRules

namespace ThinkingEffortStore {

QMap<QString, ThinkingEffort> load()
{
    return load(QSettings());
}

QMap<QString, ThinkingEffort> load(const QSettings &settings)
{
    const QVariant stored = settings.value(QLatin1String(key));
    if (stored.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = stored.toMap();
    QMap<QString, ThinkingEffort> efforts;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // A value that isn't text discards the whole map, whereas text naming no known effort
        // loses just its own entry.
        if (it.value().typeId() != QMetaType::QString)
            return {};
        if (const auto effort = ThinkingEffortRules::fromRawValue(it.value().toString()))
            efforts.insert(it.key(), *effort);
    }
    return efforts;
}

void save(const QMap<QString, ThinkingEffort> &efforts)
{
    QSettings settings;
    save(settings, efforts);
}

void save(QSettings &settings, const QMap<QString, ThinkingEffort> &efforts)
{
    QVariantMap map;
    for (auto it = efforts.cbegin(); it != efforts.cend(); ++it)
        map.insert(it.key(), ThinkingEffortRules::rawValue(it.value()));
    // Replaces the whole stored map, so models missing from efforts lose their saved pick.
    settings.setValue(QLatin1String(key), map);
}

} // namespace ThinkingEffortStore
