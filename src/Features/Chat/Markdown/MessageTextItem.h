#pragma once

#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

// An item holding its message's text in C++. A text held in a QML string
// property becomes a new script string each time it is written or read from
// a binding, and a long reply streamed through a few of them makes the script
// engine collect garbage on nearly every delta; views of the text read it
// from this item in C++ instead.
class MessageTextItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged REQUIRED)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY hasContentChanged)

public:
    explicit MessageTextItem(QQuickItem *parent = nullptr);

    QString content() const;
    void setContent(const QString &content);
    bool hasContent() const;

Q_SIGNALS:
    void contentChanged();
    void hasContentChanged();

private:
    QString m_content;
};
