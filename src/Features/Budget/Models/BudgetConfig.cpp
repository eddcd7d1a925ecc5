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
    const QJsonValue notifyOnWarn = object.value(QLatin1String("notifyOnWarn"));
    const QJsonValue notifyOnOver = object.value(QLatin1String("notifyOnOver"));
    const QJsonValue rules = object.value(QLatin1String("rules"));
    if (!notifyOnWarn.isBool() || !notifyOnOver.isBool() || !rules.isArray())
        return std::nullopt;

    Read read;
    read.config.rules.clear();
    read.config.notifyOnWarn = notifyOnWarn.toBool();
    read.config.notifyOnOver = notifyOnOver.toBool();
    const QJsonArray entries = rules.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonValue entry = entries.at(i);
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
