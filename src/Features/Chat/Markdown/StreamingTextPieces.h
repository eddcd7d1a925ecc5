#pragma once

#include "Features/Chat/Markdown/AnswerPieceSource.h"

// A streaming reply's text cut at line ends (or inside a long line), for an
// AnswerBlockColumn. A reply that grew is cut again from its last piece on:
// the pieces before it stay the same strings, so nothing downstream compares
// or copies the whole reply on each delta.
class StreamingTextPieces : public AnswerPieceSource
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit StreamingTextPieces(QObject *parent = nullptr);

protected:
    void rebuild() override;

private:
    // The text the pieces were cut from.
    QString m_cutText;
};
