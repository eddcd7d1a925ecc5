/*
 * Turns the budget file's JSON into rules and switches, and back. A fault in the outer structure
 * fails the whole read, while a bad rule only costs itself. encode writes just the rules the
 * config holds, so saving after a partial read drops the skipped ones from the file.
 */
#include "Features/Budget/Models/BudgetConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<BudgetConfig::Read> BudgetConfig::read(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Read read;
    // A missing switch takes its default; one of another type makes the file undecodable.
    const QJsonValue notifyOnWarn = object.value(QLatin1String("notifyOnWarn"));
    const QJsonValue notifyOnOver = object.value(QLatin1String("notifyOnOver"));
    const QJsonValue rules = object.value(QLatin1String("rules"));
    const auto isSwitch = [](const QJsonValue &value) { return value.isUndefined() || value.isBool(); };
    if (!isSwitch(notifyOnWarn) || !isSwitch(notifyOnOver) || !rules.isArray())
        return std::nullopt;

    // A new config already holds the default global rule. Without this, an empty "rules" array
    // would read back as one rule.
    read.config.rules.clear();
    read.config.notifyOnWarn = notifyOnWarn.toBool(read.config.notifyOnWarn);
    read.config.notifyOnOver = notifyOnOver.toBool(read.config.notifyOnOver);
    const QJsonArray entries = rules.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries.at(i);
        // The noted index is the place in the file: if the second of three entries is bad, two
        // rules remain and skippedRules holds 1.
        const std::optional<BudgetRule> rule = entry.isObject() ? BudgetRule::fromJson(entry.toObject()) : std::nullopt;
        if (rule)
            read.config.rules.append(*rule);
        else
            read.skippedRules.append(i);
    }
    return read;
}

QByteArray BudgetConfig::encode() const
{
    QJsonArray ruleArray;
    for (const BudgetRule &rule : rules)
        ruleArray.append(rule.toJson());
    const QJsonObject object{
        {QStringLiteral("notifyOnOver"), notifyOnOver},
        {QStringLiteral("notifyOnWarn"), notifyOnWarn},
        {QStringLiteral("rules"), ruleArray},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
