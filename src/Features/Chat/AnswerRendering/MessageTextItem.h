#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

// An item holding its message's text in C++. A text held in a QML string
// property becomes a new script string each time it is written or read from
// a binding, and a long reply streamed through a few of them makes the script
// engine collect garbage on nearly every delta; views of the text read it
// from this item in C++ instead. An item inside another one that holds the
// text (a list row given it by its model) follows that one's text through
// `textSource`, where a binding would pass the text through the script engine.
class MessageTextItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY hasContentChanged)
    Q_PROPERTY(MessageTextItem *textSource READ textSource WRITE setTextSource NOTIFY textSourceChanged)

public:
    explicit MessageTextItem(QQuickItem *parent = nullptr);

    QString content() const;
    void setContent(const QString &content);
    bool hasContent() const;
    MessageTextItem *textSource() const;
    void setTextSource(MessageTextItem *source);

Q_SIGNALS:
    void contentChanged();
    void hasContentChanged();
    void textSourceChanged();

private:
    void takeSourceText();

    QString m_content;
    QPointer<MessageTextItem> m_textSource;
    QMetaObject::Connection m_sourceConnection;
};
