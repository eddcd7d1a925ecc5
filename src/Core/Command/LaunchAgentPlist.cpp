/*
 * Walks an XML plist once and keeps the strings and string arrays found directly in the outermost
 * dictionary, for lookup by key. A key is remembered until its value arrives, and the dictionary
 * depth keeps nested entries out. A file that can't be opened or parsed gives an empty plist, so
 * lookups then return none.
 */
#include "LaunchAgentPlist.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

// Reads up to the array's end; none when an element is not a string.
std::optional<QStringList> readStringArray(QXmlStreamReader &reader)
{
    QStringList values;
    bool onlyStrings = true;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("string")) {
            values.append(reader.readElementText());
        } else {
            // Reading goes on after a wrong element so that the reader still stops at this array's
            // end, where parse() continues.
            onlyStrings = false;
            reader.skipCurrentElement();
        }
    }
    if (!onlyStrings)
        return std::nullopt;
    return values;
}

} // namespace

LaunchAgentPlist LaunchAgentPlist::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

LaunchAgentPlist LaunchAgentPlist::parse(const QByteArray &xml)
{
    LaunchAgentPlist plist;
    QXmlStreamReader reader(xml);
    // Depth 1 is the outermost dictionary; keys inside a nested one are seen at depth 2 and
    // ignored.
    int dictDepth = 0;
    QString pendingKey;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = reader.name().toString();
            if (name == QLatin1String("dict")) {
                ++dictDepth;
            } else if (dictDepth == 1 && name == QLatin1String("key")) {
                pendingKey = reader.readElementText();
                continue;
            } else if (dictDepth == 1 && name == QLatin1String("string") && !pendingKey.isEmpty()) {
                // A repeated key replaces the earlier value.
                plist.m_strings.insert(pendingKey, reader.readElementText());
            } else if (dictDepth == 1 && name == QLatin1String("array") && !pendingKey.isEmpty()) {
                if (std::optional<QStringList> values = readStringArray(reader))
                    plist.m_stringArrays.insert(pendingKey, *values);
            }
            // A value of another kind, such as a boolean, uses up its key too, so a later string
            // can't be stored under it.
            if (dictDepth == 1 && name != QLatin1String("key"))
                pendingKey.clear();
        } else if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("dict")) {
            --dictDepth;
        }
    }
    // Malformed XML discards the values already read instead of returning part of them.
    if (reader.hasError())
        return {};
    return plist;
}

std::optional<QString> LaunchAgentPlist::string(const QString &key) const
{
    const auto it = m_strings.constFind(key);
    if (it == m_strings.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QStringList> LaunchAgentPlist::stringArray(const QString &key) const
{
    const auto it = m_stringArrays.constFind(key);
    if (it == m_stringArrays.constEnd())
        return std::nullopt;
    return *it;
}
