#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A Markdown text a view shows whole, as rich text: cmark-gfm in its safe mode
// (no raw HTML, unsafe link schemes blanked), dressed in the given colours.
class MarkdownDocumentFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString html(const QString &markdown, const QColor &codeBackground, const QColor &quoteBar,
                                    const QColor &link, const QColor &tableRule);
    // The same with each picture replaced by its alternative text, for documents whose pictures are not ours to load.
    Q_INVOKABLE static QString htmlWithoutPictures(const QString &markdown, const QColor &codeBackground,
                                                   const QColor &quoteBar, const QColor &link, const QColor &tableRule);
    // Only web and mail links leave the app, and only when clicked: the link
    // to open (a mail link rebuilt from its address, subject and body), empty
    // for one that stays.
    Q_INVOKABLE static QString externalLink(const QString &link);
};
