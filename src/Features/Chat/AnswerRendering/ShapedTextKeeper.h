#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

class QTextDocument;

// Keeps the shaped glyphs of a text item's paragraphs once they are laid
// out. A document throws them away after layout, so the render thread shaped
// every paragraph a second time to draw it, while the main thread waited for
// the scene to be handed over.
class ShapedTextKeeper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)

public:
    explicit ShapedTextKeeper(QObject *parent = nullptr);

    QQuickTextDocument *document() const;
    void setDocument(QQuickTextDocument *document);

Q_SIGNALS:
    void documentChanged();

private:
    static void keepShapes(QTextDocument *text, int from, int to);

    QPointer<QQuickTextDocument> m_document;
    QMetaObject::Connection m_changes;
};
