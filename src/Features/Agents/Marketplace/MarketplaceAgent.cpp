/*
 * Reads a catalogue entry from JSON and writes it back. Eight texts are required and the first bad
 * one ends the read with an error naming its key, while two further texts may be absent. Writing
 * leaves absent texts out, so an entry survives the round trip unchanged. The texts for a language
 * are looked up through I18n at each call.
 */
#include "Features/Agents/Marketplace/MarketplaceAgent.h"

#include "Localization/I18n.h"

#include <QJsonValue>

namespace {
std::optional<QString> optionalText(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}
}

std::expected<MarketplaceAgent, QString> MarketplaceAgent::fromJson(const QJsonObject &object)
{
    // The keys stand in the order of the struct's fields, because the texts are passed on by
    // position below; swapping two here would swap two fields without an error.
    static constexpr QLatin1StringView required[] = {
        QLatin1StringView("id"), QLatin1StringView("name"), QLatin1StringView("emoji"),
        QLatin1StringView("division"), QLatin1StringView("description"), QLatin1StringView("vibe"),
        QLatin1StringView("color"), QLatin1StringView("content")};
    QString texts[std::size(required)];
    for (size_t i = 0; i < std::size(required); ++i) {
        const QJsonValue value = object.value(required[i]);
        if (!value.isString())
            return std::unexpected(QStringLiteral("\"%1\" is missing or not a text").arg(required[i]));
        texts[i] = value.toString();
    }
    const QJsonValue specialty = object.value(QLatin1StringView("specialty"));
    const QJsonValue whenToUse = object.value(QLatin1StringView("whenToUse"));
    // A JSON null counts as absent, but a value of another type, such as 5, refuses the whole
    // entry. optionalText would otherwise turn it silently into an absent text.
    const auto isTextOrAbsent = [](const QJsonValue &value) { return value.isString() || value.isNull() || value.isUndefined(); };
    if (!isTextOrAbsent(specialty) || !isTextOrAbsent(whenToUse))
        return std::unexpected(QStringLiteral("\"specialty\" or \"whenToUse\" is not a text"));
    return MarketplaceAgent{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7],
                            optionalText(object, QLatin1StringView("specialty")),
                            optionalText(object, QLatin1StringView("whenToUse"))};
}

QJsonObject MarketplaceAgent::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("emoji"), emoji},
                       {QStringLiteral("division"), division},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("vibe"), vibe},
                       {QStringLiteral("color"), color},
                       {QStringLiteral("content"), content}};
    if (specialty)
        object.insert(QStringLiteral("specialty"), *specialty);
    if (whenToUse)
        object.insert(QStringLiteral("whenToUse"), *whenToUse);
    return object;
}

MarketplaceAgentDisplay MarketplaceAgent::display(const QString &localeId) const
{
    return I18n::agentDisplay(*this, localeId);
}
