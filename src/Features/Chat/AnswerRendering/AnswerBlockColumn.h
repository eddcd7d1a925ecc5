#pragma once

#include "Features/Chat/AnswerRendering/AnswerPieceSource.h"

#include <QFont>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStringList>

#include <optional>
#include <vector>

// An answer drawn as a column of pieces, taken from its `source`, each by an
// item of `delegate`, which takes its text as `required property string piece`. Pieces are applied at
// polish, so at most once per frame, and a piece whose text did not change
// keeps its item and its layout: while a reply streams only its last piece is
// laid out again. The last piece is built at once, as the list shows an
// answer's end first; any other when it comes into view of the list around
// the column, until then standing in at an estimated height, or, once within
// a view's height of it, in a later frame, one per frame. A piece that falls
// twice a view's height behind gives its item up again and keeps its height.
class AnswerBlockColumn : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AnswerPieceSource *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QStringList pieces READ pieces NOTIFY piecesChanged)
    Q_PROPERTY(Format format READ format WRITE setFormat NOTIFY formatChanged)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(int builtCount READ builtCount NOTIFY builtCountChanged)

public:
    // Rich pieces are HTML: the space between two is the margin their
    // blocks would have in one document.
    enum class Format { PlainText, RichText };
    Q_ENUM(Format)

    explicit AnswerBlockColumn(QQuickItem *parent = nullptr);

    // The space between two rich pieces: what their edge blocks get in one document.
    static qreal gapBetweenPieces(const QString &abovePiece, const QString &belowPiece);

    AnswerPieceSource *source() const;
    void setSource(AnswerPieceSource *source);
    QStringList pieces() const;
    Format format() const;
    void setFormat(Format format);
    QQmlComponent *delegate() const;
    void setDelegate(QQmlComponent *delegate);
    QFont font() const;
    void setFont(const QFont &font);
    int builtCount() const;

Q_SIGNALS:
    void sourceChanged();
    void piecesChanged();
    void formatChanged();
    void delegateChanged();
    void fontChanged();
    void builtCountChanged();
    void linkActivated(const QString &link);

protected:
    void updatePolish() override;
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private Q_SLOTS:
    void takePieces();
    void viewportMoved();
    void buildNextPiece();
    void placePieces();
    void delegateStatusChanged();

private:
    // Read once per font: asking the font for them costs a table lookup.
    struct FontMeasures
    {
        qreal averageCharWidth = 0;
        qreal lineSpacing = 0;
    };

    struct Piece
    {
        QString text;
        qreal gapAbove = 0;
        qreal estimatedHeight = 0;
        qreal y = 0;
        QQuickItem *item = nullptr;
    };

    void rebuildPieces();
    void applyPieces();
    void removeItems(qsizetype from);
    void estimateHeights();
    qreal estimatedHeight(const QString &text) const;
    qreal heightOf(const Piece &piece) const;
    void buildPiecesInView();
    void build(Piece &piece);
    void reportDelegateError();
    void countBuilt();
    QRectF viewBand() const;
    void watchViewport();
    void unwatchViewport();
    void scheduleNextBuild();
    bool hasUnbuiltPiecesWithinReach() const;
    QRectF reachBand() const;
    bool isWithinReach(const Piece &piece, const QRectF &reach) const;
    void releaseFarPieces();
    // A built piece other than the last, out of the kept band, holding no selection.
    bool isReleasable(const Piece &piece, const QRectF &kept) const;
    bool hasReleasablePieces() const;
    void showPiecesNearView();
    bool hasPiecesToShowOrHide() const;
    bool isShown(const Piece &piece, const QRectF &near) const;
    QRectF nearBand() const;
    QRectF keptBand() const;
    static bool holdsSelection(const QQuickItem &item);

    QPointer<AnswerPieceSource> m_source;
    QStringList m_requested;
    bool m_piecesDirty = false;
    std::vector<Piece> m_pieces;
    Format m_format = Format::PlainText;
    QPointer<QQmlComponent> m_delegate;
    bool m_reportedDelegateError = false;
    QFont m_font;
    mutable std::optional<FontMeasures> m_fontMeasures;
    qreal m_estimatedForWidth = -1;
    int m_builtCount = 0;
    bool m_placing = false;
    QPointer<QQuickItem> m_viewport;
    // The items between the column and its viewport, whose moves move it in view.
    std::vector<QMetaObject::Connection> m_placeWatches;
};
