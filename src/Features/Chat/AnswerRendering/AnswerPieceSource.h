#pragma once

#include "Features/Chat/AnswerRendering/MessageTextItem.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

// Where an AnswerBlockColumn takes its pieces from: its message's text, cut
// by a kind of source. Both are read in C++: through a script binding the
// whole reply and its pieces would be copied into the script engine each time
// they changed, and a long reply would make it collect garbage.
class AnswerPieceSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A kind of piece source: StreamingTextPieces or RichTextPieces")
    Q_PROPERTY(MessageTextItem *message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QStringList pieces READ pieces NOTIFY piecesChanged)

public:
    explicit AnswerPieceSource(QObject *parent = nullptr);

    MessageTextItem *message() const;
    void setMessage(MessageTextItem *message);
    QStringList pieces() const;

Q_SIGNALS:
    void messageChanged();
    void piecesChanged();

protected:
    QString messageText() const;
    void setPieces(QStringList pieces);
    // Cuts the message's text anew; called whenever it changes.
    virtual void rebuild() = 0;

private:
    QPointer<MessageTextItem> m_message;
    QStringList m_pieces;
};
