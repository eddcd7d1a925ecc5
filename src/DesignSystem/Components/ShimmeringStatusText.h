#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;

// Status text with a soft highlight band sweeping across the glyphs, over and
// over, while work is in progress.
class ShimmeringStatusText : public QQuickPaintedItem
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

    void paint(QPainter *painter) override;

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

private:
    void updateImplicitSize();
    void startSweep();
    void layOutText(const QPaintDevice *device);

    QString m_text;
    QFont m_font;
    QColor m_foreground = Qt::gray;
    qreal m_highlightOpacity = 0.7;
    qreal m_duration = 1.8;
    qreal m_phase = 0;
    int m_sweepCount = 0;
    QVariantAnimation *m_animation = nullptr;
    // The text shaped once for the device it is painted on: the sweep paints
    // it twice a frame, and shaping it anew each time cost most of a paint.
    QTextLayout m_layout;
    qreal m_laidOutWidth = 0;
    qreal m_laidOutHeight = 0;
    int m_laidOutDpi = 0;
};
