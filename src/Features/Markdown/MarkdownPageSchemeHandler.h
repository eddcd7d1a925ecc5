#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include "Platform/WebProfiles.h"

// Answers requests of the page scheme: "page/<n>" with a page published a
// moment before, "katex/fonts/<file>" with a KaTeX font from the resources.
// Everything else fails, so a page can reach nothing else through it.
class MarkdownPageSchemeHandler : public QObject
{

public:
    explicit MarkdownPageSchemeHandler(QObject *parent = nullptr);

    QUrl publish(const QString &html);
    // The answer to a request of the scheme; its body is parented to `owner`.
    WebProfiles::Answer answer(const QUrl &url, QObject *owner) const;

    // Pages stay published until this many newer ones came after them.
    static constexpr qsizetype maxPublishedPages = 32;

private:
    QHash<QString, QByteArray> m_pages;
    QList<QString> m_order;
    quint64 m_nextPage = 0;
};
