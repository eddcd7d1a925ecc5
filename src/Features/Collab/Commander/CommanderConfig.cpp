/*
 * Loads and saves the collaboration settings as one small JSON object. Loading is all or nothing:
 * the file supplies all four values or the defaults do, never a mixture. Nothing is cached here,
 * so each load() reads the file again.
 */
#include "Features/Collab/Commander/CommanderConfig.h"

#include "Localization/DurationFormat.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/JsonFieldReaders.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <limits>
#include <optional>

namespace {

std::optional<int> intValue(const QJsonObject &object, const char *key)
{
    const auto value = JsonFieldReaders::integerValue(object.value(QLatin1String(key)));
    // Checked before the cast, which would change a value too large for int: 3000000000 is above
    // 2147483647 and counts as unusable.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

} // namespace

QString CommanderConfig::configFilePath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("commander-config.json"));
}

CommanderConfig CommanderConfig::load()
{
    QFile file(configFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    const auto agentTimeout = intValue(object, "agentTimeout");
    const auto maxConcurrency = intValue(object, "maxConcurrency");
    const auto progressHistoryLimit = intValue(object, "progressHistoryLimit");
    const auto taskContextDisplayLimit = intValue(object, "taskContextDisplayLimit");
    // One bad key discards the three good ones too. Only type and range of int are checked, so
    // zero and negative numbers pass.
    if (!agentTimeout || !maxConcurrency || !progressHistoryLimit || !taskContextDisplayLimit)
        return {};
    // The values are matched to the fields by position, so this order must follow the declaration.
    return {*agentTimeout, *maxConcurrency, *progressHistoryLimit, *taskContextDisplayLimit};
}

void CommanderConfig::save() const
{
    // The keys must match those in load(), or the next load falls back to the defaults.
    const QJsonObject object{
        {QStringLiteral("agentTimeout"), agentTimeout},
        {QStringLiteral("maxConcurrency"), maxConcurrency},
        {QStringLiteral("progressHistoryLimit"), progressHistoryLimit},
        {QStringLiteral("taskContextDisplayLimit"), taskContextDisplayLimit},
    };
    (void)AtomicJsonFile::writeBytes(configFilePath(), QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString CommanderConfig::timeoutDisplay() const
{
    return DurationFormat::minutesSeconds(agentTimeout);
}
