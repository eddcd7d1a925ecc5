/*
 * Feeds the XML tokens of an update feed through three handlers that share a reading flag and a
 * text buffer. Once a version is found, later elements are ignored.
 */
#include "Core/Update/UpdateFeedParser.h"

#include <QXmlStreamReader>

std::optional<QString> UpdateFeedParser::parse(const QByteArray &feed)
{
    UpdateFeedParser parser;
    QXmlStreamReader reader(feed);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            parser.elementStarted(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            parser.characters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            parser.elementEnded(reader.qualifiedName());
            break;
        default:
            break;
        }
    }
    return parser.foundVersion;
}

void UpdateFeedParser::elementStarted(QStringView name)
{
    if (name != versionElement || foundVersion)
        return;
    isReadingVersion = true;
    // Clears text left by an earlier blank element.
    versionBuffer.clear();
}

void UpdateFeedParser::characters(QStringView text)
{
    // The reader may deliver one element's text in several pieces, so they are joined.
    if (isReadingVersion)
        versionBuffer += text;
}

void UpdateFeedParser::elementEnded(QStringView name)
{
    if (name != versionElement || !isReadingVersion)
        return;
    isReadingVersion = false;
    const QString version = versionBuffer.trimmed();
    // A blank element leaves the version unset, so a later element can still supply it.
    if (!version.isEmpty())
        foundVersion = version;
}
