/*
 * Lays the values a caller writes over the values a configuration already holds and returns new
 * JSON, leaving both inputs unchanged. One shallow overlay does the basic work, and the nested
 * parts it would replace whole (a model list, a model's cost) are merged again and inserted over
 * its result. An existing value of the wrong type reads as empty, so only the written side
 * remains.
 */
#include "Shared/Models/ConfigEntryMerge.h"

#include <QJsonArray>
#include <QSet>

namespace {
const QString modelsKey = QStringLiteral("models");
const QString costKey = QStringLiteral("cost");
const QString idKey = QStringLiteral("id");
const QString primaryKey = QStringLiteral("primary");
const QString fallbacksKey = QStringLiteral("fallbacks");

// Shallow: a nested object in `written` replaces the one in `base` whole, and a written null also
// wins.
QJsonObject overlaid(QJsonObject base, const QJsonObject &written)
{
    for (auto it = written.begin(); it != written.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QJsonObject mergedModel(const QJsonObject &existing, const QJsonObject &written)
{
    QJsonObject merged = overlaid(existing, written);
    // Without this second overlay a written cost would drop the old cost's other keys: {input: 1,
    // x: 2} under {input: 3} gives {input: 3, x: 2}.
    if (written.value(costKey).isObject())
        merged.insert(costKey, overlaid(existing.value(costKey).toObject(), written.value(costKey).toObject()));
    return merged;
}

// The index of the first object in `models` with this id that no written
// model has taken yet; -1 for none.
qsizetype matchingModel(const QJsonArray &models, const QJsonValue &id, QSet<qsizetype> &taken)
{
    // Two absent ids compare equal, so models without an id would otherwise be paired.
    if (!id.isString())
        return -1;
    for (qsizetype i = 0; i < models.size(); ++i) {
        if (!taken.contains(i) && models.at(i).isObject() && models.at(i).toObject().value(idKey) == id) {
            // Marking the index lets a second written model with the same id pair with the next
            // duplicate.
            taken.insert(i);
            return i;
        }
    }
    return -1;
}
}

namespace ConfigEntryMerge {

QJsonObject providerEntry(const QJsonValue &existing, const QJsonObject &written)
{
    const QJsonObject old = existing.toObject();
    QJsonObject merged = overlaid(old, written);
    if (written.contains(modelsKey))
        merged.insert(modelsKey, modelList(old.value(modelsKey), written.value(modelsKey)));
    return merged;
}

QJsonValue modelList(const QJsonValue &existing, const QJsonValue &written)
{
    if (!written.isArray())
        return written;
    const QJsonArray old = existing.toArray();
    QSet<qsizetype> taken;
    QJsonArray merged;
    for (const QJsonValue &model : written.toArray()) {
        const qsizetype match = model.isObject() ? matchingModel(old, model.toObject().value(idKey), taken) : -1;
        // Existing models that no written model matched are left out, which is how a removal takes
        // effect.
        merged.append(match < 0 ? model : QJsonValue(mergedModel(old.at(match).toObject(), model.toObject())));
    }
    return merged;
}

QJsonObject modelReference(const QJsonValue &existing, const QJsonObject &written)
{
    const QJsonObject old = existing.toObject();
    QJsonObject merged = overlaid(old, written);
    // The overlay carried the old fallbacks over; they belong to the old primary, so they go
    // unless written anew.
    if (!written.contains(fallbacksKey))
        merged.remove(fallbacksKey);
    // With an unchanged primary the old list wins even over written fallbacks.
    if (old.value(primaryKey) == written.value(primaryKey) && old.contains(fallbacksKey))
        merged.insert(fallbacksKey, old.value(fallbacksKey));
    return merged;
}

QJsonObject keyedMap(const QJsonValue &existing, const QJsonObject &written)
{
    const QJsonObject old = existing.toObject();
    QJsonObject merged = written;
    for (auto it = merged.begin(); it != merged.end(); ++it) {
        // The old value is taken whole, not merged, and old keys absent from `written` disappear.
        if (old.contains(it.key()))
            *it = old.value(it.key());
    }
    return merged;
}

} // namespace ConfigEntryMerge
