#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A skill's documentation as rich text: cmark-gfm in its safe mode, dressed in
// the appearance's colours. Pictures are shown as their alternative text, so
// opening a card fetches nothing from the network and reads no local file.
class SkillDocumentationFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString html(const QString &markdown, const QColor &codeBackground, const QColor &quoteBar,
                                    const QColor &link, const QColor &tableRule);
    // Only web and mail links leave the app, and only when clicked.
    Q_INVOKABLE static bool opensExternally(const QString &link);
};
