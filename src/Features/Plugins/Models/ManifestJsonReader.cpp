/*
 * Reads optional fields out of a JSON object, which readObjectFile can load from disk. The typed
 * readers share one rule: an absent or null key gives nullopt and nothing more, while a value of
 * the wrong type also clears m_usable. No reader sets the flag again, so one check after all reads
 * covers every field read.
 */
#include "Features/Plugins/Models/ManifestJsonReader.h"

#include "Platform/JsonFieldReaders.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

ManifestJsonReader::ManifestJsonReader(QJsonObject object)
    : m_object(std::move(object))
{
}

std::optional<QJsonObject> ManifestJsonReader::readObjectFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Invalid JSON yields a null document and ends here too, as does a top-level array.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

QJsonValue ManifestJsonReader::presentValue(const char *key) const
{
    const QJsonValue value = m_object.value(QLatin1String(key));
    // Null is turned into Undefined, which value() also gives for an absent key, so callers need a
    // single test.
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}

bool ManifestJsonReader::has(const char *key) const
{
    // True for a value of the wrong type as well.
    return !presentValue(key).isUndefined();
}

std::optional<QString> ManifestJsonReader::string(const char *key)
{
    const QJsonValue value = presentValue(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isString()) {
        m_usable = false;
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QStringList> ManifestJsonReader::stringList(const char *key)
{
    const QJsonValue value = presentValue(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isArray()) {
        m_usable = false;
        return std::nullopt;
    }
    QStringList list;
    for (const QJsonValue &element : value.toArray()) {
        // One bad element rejects the whole list: ["a", 1] gives nullopt, not ["a"]. An empty
        // array gives an empty list.
        if (!element.isString()) {
            m_usable = false;
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

std::optional<bool> ManifestJsonReader::boolean(const char *key)
{
    const QJsonValue value = presentValue(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isBool()) {
        m_usable = false;
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<qint64> ManifestJsonReader::integer(const char *key)
{
    const QJsonValue value = presentValue(key);
    if (value.isUndefined())
        return std::nullopt;
    const std::optional<qint64> number = JsonFieldReaders::integerValue(value);
    // A present value that integerValue refuses counts as the wrong type.
    if (!number)
        m_usable = false;
    return number;
}

std::optional<QJsonObject> ManifestJsonReader::object(const char *key)
{
    const QJsonValue value = presentValue(key);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isObject()) {
        m_usable = false;
        return std::nullopt;
    }
    return value.toObject();
}
