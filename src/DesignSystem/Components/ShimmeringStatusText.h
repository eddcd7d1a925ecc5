#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

// Status text with a soft highlight band sweeping across the glyphs, over and
// over, while work is in progress. The text is drawn once per look; each
// frame of the sweep only tints its glyphs' pixels under the band, instead of
// painting the text anew twice.
class ShimmeringStatusText : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor foregroundStyle READ foregroundStyle WRITE setForegroundStyle NOTIFY styleChanged)
    // The band is a tint of the primary label colour of the current appearance.
    Q_PROPERTY(QColor highlightColor READ highlightColor NOTIFY styleChanged)
    Q_PROPERTY(qreal highlightOpacity READ highlightOpacity WRITE setHighlightOpacity NOTIFY styleChanged)
    Q_PROPERTY(qreal duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(qreal phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(int sweepCount READ sweepCount NOTIFY sweepCountChanged)

public:
    explicit ShimmeringStatusText(QQuickItem *parent = nullptr);
    ~ShimmeringStatusText() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor foregroundStyle() const { return m_foreground; }
    void setForegroundStyle(const QColor &color);
    QColor highlightColor() const;
    qreal highlightOpacity() const { return m_highlightOpacity; }
    void setHighlightOpacity(qreal opacity);
    qreal duration() const { return m_duration; }
    void setDuration(qreal seconds);
    qreal phase() const { return m_phase; }
    // How often the sweep was started (once per coming on screen).
    int sweepCount() const { return m_sweepCount; }

    static qreal bandWidth(qreal labelWidth);
    // The band's leading edge: −band at phase 0, labelWidth at phase 1.
    static qreal bandLeadingEdge(qreal phase, qreal labelWidth);

    // The item's pixels at the current phase, `devicePixelRatio` device
    // pixels to a unit.
    QImage frame(qreal devicePixelRatio);

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void styleChanged();
    void durationChanged();
    void phaseChanged();
    void sweepCountChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    void updateImplicitSize();
    void startSweep();
    void restyle();
    void layOutText(const QPaintDevice *device);
    void drawText(QImage &image, const QColor &color);
    void prepareText(qreal devicePixelRatio);
    bool bandTouchesText(qreal phase) const;

    QString m_text;
    QFont m_font;
    QColor m_foreground = Qt::gray;
    qreal m_highlightOpacity = 0.7;
    qreal m_duration = 1.8;
    qreal m_phase = 0;
    int m_sweepCount = 0;
    QVariantAnimation *m_animation = nullptr;
    // The phase the item last asked to be drawn at.
    qreal m_drawnPhase = 0;
    QTextLayout m_layout;
    qreal m_laidOutWidth = 0;
    qreal m_laidOutHeight = 0;
    int m_laidOutDpi = 0;
    // The text in its colour, and its glyphs' coverage, for the size and
    // pixel ratio they were drawn at; null when the look changed.
    QImage m_drawnText;
    QImage m_coverage;
};
