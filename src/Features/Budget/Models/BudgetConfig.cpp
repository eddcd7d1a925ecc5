#include "Features/Budget/Models/BudgetConfig.h"

#include "Platform/JsonFieldReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<BudgetConfig> BudgetConfig::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue notifyOnWarn = object.value(QLatin1String("notifyOnWarn"));
    const QJsonValue notifyOnOver = object.value(QLatin1String("notifyOnOver"));
    const auto rules = JsonFieldReaders::objectList(object.value(QLatin1String("rules")));
    if (!notifyOnWarn.isBool() || !notifyOnOver.isBool() || !rules)
        return std::nullopt;

    BudgetConfig config;
    config.rules.clear();
    config.notifyOnWarn = notifyOnWarn.toBool();
    config.notifyOnOver = notifyOnOver.toBool();
    for (const QJsonObject &entry : *rules) {
        std::optional<BudgetRule> rule = BudgetRule::fromJson(entry);
        if (!rule)
            return std::nullopt;
        config.rules.append(*rule);
    }
    return config;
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
