/*
 * Pulls the first `item` out of a feed in one forward pass and stops at its end tag, so later
 * content, even malformed, has no effect. Only a missing version or a parse error rejects the
 * item; other gaps are left for the caller.
 */
#include "Core/Update/UpdateFeedItem.h"

#include <QXmlStreamReader>

namespace {

// Zero, negative, overflowing and non-numeric lengths all give none: " 42 " is 42, "0" is none.
std::optional<qint64> positiveLength(QStringView text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value > 0 ? std::optional(value) : std::nullopt;
}

void readEnclosure(const QXmlStreamAttributes &attributes, UpdateFeedItem &item)
{
    // Strict mode makes a malformed address an invalid QUrl instead of repairing it.
    item.enclosureUrl = QUrl(attributes.value(QLatin1String("url")).toString().trimmed(), QUrl::StrictMode);
    item.length = positiveLength(attributes.value(QLatin1String("length")));
    item.edSignature = attributes.value(QLatin1String("qvx:edSignature")).toLatin1().trimmed();
}

} // namespace

std::optional<UpdateFeedItem> UpdateFeedItem::newestIn(const QByteArray &feed)
{
    QXmlStreamReader reader(feed);
    // Keeps prefixed names such as `qvx:shortVersionString` as written, without needing a
    // namespace declaration.
    reader.setNamespaceProcessing(false);
    std::optional<UpdateFeedItem> item;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const QStringView name = reader.qualifiedName();
        if (item && token == QXmlStreamReader::EndElement && name == QLatin1String("item"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Elements ahead of the first item, such as a title of the channel, are passed over.
        if (!item) {
            if (name == QLatin1String("item"))
                item.emplace();
        } else if (name == QLatin1String("qvx:shortVersionString")) {
            // readElementText reads through the end tag and raises an error on a child element,
            // which rejects the whole item below.
            item->version = reader.readElementText().trimmed();
        } else if (name == QLatin1String("title")) {
            item->title = reader.readElementText().trimmed();
        } else if (name == QLatin1String("description")) {
            item->notes = reader.readElementText().trimmed();
        } else if (name == QLatin1String("enclosure")) {
            readEnclosure(reader.attributes(), *item);
        }
    }
    // A feed cut off inside its first item is not trusted for a download.
    if (!item || item->version.isEmpty() || reader.hasError())
        return std::nullopt;
    return item;
}
