#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// Where an AnswerBlockColumn takes its pieces from. The column reads them
// in C++: bound through a script binding, the list would be copied into the
// script engine each time it changed.
class AnswerPieceSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A kind of piece source: StreamingTextPieces or RichTextPieces")
    Q_PROPERTY(QStringList pieces READ pieces NOTIFY piecesChanged)

public:
    explicit AnswerPieceSource(QObject *parent = nullptr);

    QStringList pieces() const;

Q_SIGNALS:
    void piecesChanged();

protected:
    void setPieces(QStringList pieces);

private:
    QStringList m_pieces;
};
