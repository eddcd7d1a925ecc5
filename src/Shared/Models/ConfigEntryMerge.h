#pragma once

#include <QJsonObject>
#include <QJsonValue>

// How a write of the core's configuration lays what the app models over
// what the file holds: the keys the app writes take its values, every other
// key stays as it was, so a save never drops what the app does not know.
namespace ConfigEntryMerge {

// A provider entry: the app's keys from `written`; `models` merged element
// by element, so a model keeps its unknown keys (`compat` …).
QJsonObject providerEntry(const QJsonValue &existing, const QJsonObject &written);

// A model list rebuilt in the app's order: each written model keeps the
// other keys of the first model in `existing` with the same id, its `cost`
// included.
QJsonValue modelList(const QJsonValue &existing, const QJsonValue &written);

// A default-model object (`model`, `imageModel`): `primary` and `fallbacks`
// as written, other keys kept; the file's `fallbacks` (the models page edits
// them through the core) stay while the primary does not change.
QJsonObject modelReference(const QJsonValue &existing, const QJsonObject &written);

// A map the app rebuilds by keys (the agents' model allowlist): its keys as
// written, a kept key with the file's value.
QJsonObject keyedMap(const QJsonValue &existing, const QJsonObject &written);

} // namespace ConfigEntryMerge
