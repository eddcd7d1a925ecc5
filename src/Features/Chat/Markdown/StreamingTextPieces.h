#pragma once

#include "Features/Chat/Markdown/AnswerPieceSource.h"

// A streaming reply's text cut after finished paragraphs, for an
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
