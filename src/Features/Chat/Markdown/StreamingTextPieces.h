#pragma once

#include "Features/Chat/Markdown/AnswerPieceSource.h"

// A streaming reply's text cut at line ends (or inside a long line), for an
// AnswerBlockColumn.
class StreamingTextPieces : public AnswerPieceSource
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit StreamingTextPieces(QObject *parent = nullptr);

protected:
    void rebuild() override;
};
