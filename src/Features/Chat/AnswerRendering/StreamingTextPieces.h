#pragma once

#include "Features/Chat/AnswerRendering/AnswerPieceSource.h"

// A streaming reply's text cut at line ends (or inside a long line), for an
// AnswerBlockColumn. A reply that grew is cut again from its growing piece
// on: the pieces before it stay the same strings, so nothing downstream
// compares or copies the whole reply on each delta. The growing piece is
// shown as its settled lines and a short tail.
class StreamingTextPieces : public AnswerPieceSource
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit StreamingTextPieces(QObject *parent = nullptr);

protected:
    void rebuild() override;

private:
    // The text the pieces were cut from, its finished pieces and the one
    // still growing.
    QString m_cutText;
    QStringList m_finished;
    QString m_growing;
};
