/*
 * Decides by a short list of schemes whether a link may go to the desktop, and returns the URL to
 * open or none. The text overload parses and hands on to the URL one. Web links come back
 * unchanged, while a mailto is taken apart and built anew from the parts that are kept.
 */
#include "Platform/ExternalLink.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// One plain address: no second address, no blanks or controls, nothing a
// mail program reads as a further field.
bool isSingleAddress(const QString &address)
{
    // Both classes leave out @, so a match holds exactly one.
    static const QRegularExpression mailbox(
        QStringLiteral(R"(^[^\s\x00-\x1f\x7f@,;:<>()\[\]\\"/?#&%]+@[^\s\x00-\x1f\x7f@,;:<>()\[\]\\"/?#&%]+$)"));
    return mailbox.match(address).hasMatch();
}

// The first value of a query item, its name in any case.
std::optional<QString> queryValue(const QUrl &url, const QString &name)
{
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

std::optional<QUrl> mailUrl(const QUrl &url)
{
    // Decoded before the check, so a second address written after %2C is seen with its comma and
    // refused.
    const QString address = url.path(QUrl::FullyDecoded);
    if (!isSingleAddress(address))
        return std::nullopt;
    QByteArray text = "mailto:" + QUrl::toPercentEncoding(address, "@");
    QList<QByteArray> fields;
    for (const QString &name : {QStringLiteral("subject"), QStringLiteral("body")}) {
        // Encoding the whole value keeps it one field: a subject of a%26cc%3Db decodes to a&cc=b
        // and leaves as a%26cc%3Db again, not as a cc.
        if (const std::optional<QString> value = queryValue(url, name))
            fields.append(name.toLatin1() + '=' + QUrl::toPercentEncoding(*value));
    }
    if (!fields.isEmpty())
        text += '?' + fields.join('&');
    const QUrl rebuilt(QString::fromLatin1(text), QUrl::StrictMode);
    return rebuilt.isValid() ? std::optional(rebuilt) : std::nullopt;
}

} // namespace

namespace ExternalLink {

std::optional<QUrl> externalUrl(const QUrl &url)
{
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // The scheme alone is not enough: http:page is a valid URL without a host and gives none.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? std::nullopt : std::optional(url);
    if (scheme == QLatin1String("mailto"))
        return mailUrl(url);
    return std::nullopt;
}

std::optional<QUrl> externalUrl(const QString &link)
{
    // Trimmed first, since strict parsing would reject blanks around the link.
    return externalUrl(QUrl(link.trimmed(), QUrl::StrictMode));
}

bool opensExternally(const QString &link)
{
    return externalUrl(link).has_value();
}

} // namespace ExternalLink
