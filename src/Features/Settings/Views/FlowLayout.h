#pragma once

#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Places its children left to right at their implicit sizes and wraps to a
// new line when the next child would pass the width it was given, like words
// in a paragraph. Without a width of its own everything stays on one line.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    struct Arrangement
    {
        QSizeF size;
        QList<QPointF> positions;
    };

    explicit FlowLayout(QQuickItem *parent = nullptr);

    // The width counts the spacing after the last child of the widest line;
    // a child wider than the limit gets a line of its own and is not shrunk.
    static Arrangement arrange(std::optional<qreal> widthLimit, const QList<QSizeF> &childSizes, qreal spacing);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QList<QQuickItem *> arrangedChildren() const;

    qreal m_spacing = 0;
};
