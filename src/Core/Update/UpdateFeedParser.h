#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QXmlStreamReader;

// Reads the newest version from an update feed: the text of the first
// non-empty `qvx:shortVersionString` element, trimmed. Namespaces are not
// processed, so the element is matched by its name as written; a version
// given only as an attribute is not seen. A parse error ends the reading and
// keeps what was found before it.
class UpdateFeedParser
{
public:
    static constexpr QLatin1StringView versionElement{"qvx:shortVersionString"};

    static std::optional<QString> parse(const QByteArray &feed);

    std::optional<QString> foundVersion;

private:
    void elementStarted(QStringView name);
    void characters(QStringView text);
    void elementEnded(QStringView name);

    bool isReadingVersion = false;
    QString versionBuffer;
};
