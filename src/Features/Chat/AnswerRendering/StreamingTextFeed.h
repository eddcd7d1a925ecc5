#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>

// Feeds a growing reply into a text item's document. Text that only grew is
// appended at the end, so the document lays out its last paragraph alone and
// every finished one keeps its layout; any other change replaces the text.
// A line end that closes the text is not shown: it is where the reply was
// cut into pieces, and shown it would be an empty line before the next one.
class StreamingTextFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit StreamingTextFeed(QObject *parent = nullptr);

    QQuickTextDocument *document() const;
    void setDocument(QQuickTextDocument *document);
    QString text() const;
    void setText(const QString &text);

Q_SIGNALS:
    void documentChanged();
    void textChanged();

private:
    void write(const QString &previous);

    QPointer<QQuickTextDocument> m_document;
    QString m_text;
};
