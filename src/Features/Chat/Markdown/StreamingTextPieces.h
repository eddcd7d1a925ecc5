#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// A streaming reply's text cut after finished paragraphs, for an
// AnswerBlockColumn. Cut here rather than in a script binding: a binding
// would copy the whole reply and its pieces into the script engine on every
// delta, and a long reply would make it collect garbage each time.
class StreamingTextPieces : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QStringList pieces READ pieces NOTIFY piecesChanged)

public:
    explicit StreamingTextPieces(QObject *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QStringList pieces() const;

Q_SIGNALS:
    void textChanged();
    void piecesChanged();

private:
    QString m_text;
    QStringList m_pieces{QString()};
};
