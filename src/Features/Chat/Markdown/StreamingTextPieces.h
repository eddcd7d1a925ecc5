#pragma once

#include "Features/Chat/Markdown/AnswerPieceSource.h"
#include "Features/Chat/Markdown/MessageTextItem.h"

#include <QPointer>

// A streaming reply's text cut after finished paragraphs, for an
// AnswerBlockColumn. The text is read from its message in C++: through a
// script binding, each delta would copy the whole reply and its pieces into
// the script engine, and a long reply would make it collect garbage each
// time.
class StreamingTextPieces : public AnswerPieceSource
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MessageTextItem *message READ message WRITE setMessage NOTIFY messageChanged)

public:
    explicit StreamingTextPieces(QObject *parent = nullptr);

    MessageTextItem *message() const;
    void setMessage(MessageTextItem *message);

Q_SIGNALS:
    void messageChanged();

private:
    void cut();

    QPointer<MessageTextItem> m_message;
};
