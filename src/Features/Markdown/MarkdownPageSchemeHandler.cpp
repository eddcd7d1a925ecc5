/*
 * Keeps published pages in memory as UTF-8 and serves them and the font resources by URL.
 * publish() numbers a page and returns its address; answer() looks that number up again, and
 * returns an empty Answer for whatever it can't match.
 */
#include "Features/Markdown/MarkdownPageSchemeHandler.h"

#include "Features/Markdown/MarkdownPageScheme.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

MarkdownPageSchemeHandler::MarkdownPageSchemeHandler(QObject *parent)
    : QObject(parent)
{
}

QUrl MarkdownPageSchemeHandler::publish(const QString &html)
{
    const QString id = QString::number(++m_nextPage);
    m_pages.insert(id, html.toUtf8());
    m_order.append(id);
    // Ids count up, so the front of m_order is the oldest: publishing page 33 drops page 1.
    while (m_order.size() > maxPublishedPages)
        m_pages.remove(m_order.takeFirst());
    return QUrl(MarkdownPageScheme::name() + QStringLiteral("://page/") + id);
}

WebProfiles::Answer MarkdownPageSchemeHandler::answer(const QUrl &url, QObject *owner) const
{
    const QString path = url.path();
    auto reply = [owner](const QByteArray &mime, const QByteArray &data) {
        auto *buffer = new QBuffer(owner);
        buffer->setData(data);
        return WebProfiles::Answer{mime, buffer};
    };
    if (url.host() == u"page") {
        // The path starts with a slash, so "/7" looks up id "7".
        const auto page = m_pages.constFind(path.mid(1));
        if (page == m_pages.constEnd())
            return {};
        return reply(QByteArrayLiteral("text/html"), *page);
    }
    // The name admits no slash and no dot but the suffix's, so a path can't leave the fonts
    // folder.
    static const QRegularExpression fontPath(QStringLiteral(R"(^/fonts/(KaTeX_[A-Za-z0-9_-]+\.woff2)$)"));
    const QRegularExpressionMatch font = fontPath.match(path);
    if (url.host() == u"katex" && font.hasMatch()) {
        QFile file(QStringLiteral(":/KaTeX/fonts/") + font.captured(1));
        if (file.open(QIODevice::ReadOnly))
            return reply(QByteArrayLiteral("font/woff2"), file.readAll());
    }
    return {};
}
