#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Strict reads of a catalog manifest's keys: a key holding null counts as
// missing, and any value of another type than asked for voids the whole
// manifest (`isUsable` turns false), never only that one field.
class ManifestJsonReader
{
public:
    explicit ManifestJsonReader(QJsonObject object);

    // The object of a JSON file, or none when it cannot be read or is no object.
    static std::optional<QJsonObject> readObjectFile(const QString &path);

    std::optional<QString> string(const char *key);
    std::optional<QStringList> stringList(const char *key);
    std::optional<bool> boolean(const char *key);
    std::optional<qint64> integer(const char *key);
    std::optional<QJsonObject> object(const char *key);
    // Present with any value but null.
    bool has(const char *key) const;

    bool isUsable() const { return m_usable; }
    void markUnusable() { m_usable = false; }

private:
    QJsonValue presentValue(const char *key) const;

    QJsonObject m_object;
    bool m_usable = true;
};
