#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class QSettings;

// How much reasoning a turn asks the model to spend.
enum class ThinkingEffort { auto_, off, minimal, low, medium, high };

namespace ThinkingEffortRules {

QString rawValue(ThinkingEffort effort);
std::optional<ThinkingEffort> fromRawValue(const QString &raw);
QString labelKey(ThinkingEffort effort);
// The "thinking" value of chat.send; nothing for auto.
std::optional<QString> wireValue(ThinkingEffort effort);
// The "thinkingLevel" of sessions.patch; nothing for auto (clears the level).
std::optional<QString> sessionLevelValue(ThinkingEffort effort);

QList<ThinkingEffort> allCases();
QList<ThinkingEffort> supported(const QString &modelId);
ThinkingEffort clamp(ThinkingEffort effort, const QString &modelId);
// Whether a refused send was refused because of its thinking setting.
bool isGatewayRejection(const std::optional<QString> &message);

} // namespace ThinkingEffortRules

// The last effort picked per model, kept in the user defaults.
namespace ThinkingEffortStore {

inline constexpr const char *key = "composer.thinkingDefaultByModel";

QMap<QString, ThinkingEffort> load();
QMap<QString, ThinkingEffort> load(const QSettings &settings);
void save(const QMap<QString, ThinkingEffort> &efforts);
void save(QSettings &settings, const QMap<QString, ThinkingEffort> &efforts);

} // namespace ThinkingEffortStore
