#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The user's appearance and accent choice ("appAppearance", "appAccent" in the
// user defaults) and the colours that follow from it. One instance per process,
// shared by C++ and QML.
class AppAppearance : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(QString accent READ accent WRITE setAccent NOTIFY accentChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY accentChanged)
    Q_PROPERTY(QString preferredColorScheme READ preferredColorScheme NOTIFY appearanceChanged)
    Q_PROPERTY(bool systemIsDark READ systemIsDark WRITE setSystemIsDark NOTIFY systemIsDarkChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    // White in dark, black in light, opaque: tints take it with Qt.alpha(), so
    // their bindings follow a change of appearance.
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor labelColor READ labelColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor secondaryLabelColor READ secondaryLabelColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor windowBackgroundColor READ windowBackgroundColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor controlBackgroundColor READ controlBackgroundColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor tertiaryLabelColor READ tertiaryLabelColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor controlFillColor READ controlFillColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor separatorColor READ separatorColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor cardBackgroundColor READ cardBackgroundColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor hoverBackgroundColor READ hoverBackgroundColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor selectionBackgroundColor READ selectionBackgroundColor NOTIFY tintChanged)
    // The accent for text and symbols on the window, control and card
    // backgrounds (alone or under an accent tint): at least 4.5:1 on each.
    Q_PROPERTY(QColor accentTextColor READ accentTextColor NOTIFY tintChanged)
    // The ring around the control with keyboard focus: the accent, moved to
    // stand out 3:1 from the window, control and card backgrounds.
    Q_PROPERTY(QColor focusRingColor READ focusRingColor NOTIFY tintChanged)
    Q_PROPERTY(QColor successColor READ successColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor warningColor READ warningColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor dangerColor READ dangerColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor infoColor READ infoColor NOTIFY isDarkChanged)
    // Two more role colours: local things (purple) and a second green-blue (teal).
    Q_PROPERTY(QColor purpleColor READ purpleColor NOTIFY isDarkChanged)
    Q_PROPERTY(QColor tealColor READ tealColor NOTIFY isDarkChanged)
    // A half-way state's dot and symbol (configured, not yet linked); not for text.
    Q_PROPERTY(QColor yellowColor READ yellowColor NOTIFY isDarkChanged)
    // Text and symbols on accent-filled controls.
    Q_PROPERTY(QColor onAccentColor READ onAccentColor CONSTANT)
    // The red of the wordmark, the same in both appearances.
    Q_PROPERTY(QColor brandColor READ brandColor CONSTANT)
    Q_PROPERTY(QVariantList modes READ modes CONSTANT)
    Q_PROPERTY(QVariantList accents READ accents CONSTANT)

public:
    static AppAppearance *shared();
    static AppAppearance *create(QQmlEngine *, QJSEngine *);

    QString appearance() const { return m_appearance; }
    void setAppearance(const QString &appearance);
    QString accent() const { return m_accent; }
    void setAccent(const QString &accent);
    QColor accentColor() const;
    QString preferredColorScheme() const;
    bool systemIsDark() const { return m_systemIsDark; }
    void setSystemIsDark(bool dark);
    bool isDark() const;

    QColor primaryColor() const { return primary(1); }
    QColor labelColor() const;
    QColor secondaryLabelColor() const;
    QColor windowBackgroundColor() const;
    QColor controlBackgroundColor() const;
    // Semantic colours, one light and one dark value each.
    QColor tertiaryLabelColor() const;
    // The resting fill of a plain push button.
    QColor controlFillColor() const;
    QColor separatorColor() const;
    QColor cardBackgroundColor() const;
    QColor hoverBackgroundColor() const;
    QColor selectionBackgroundColor() const;
    QColor accentTextColor() const;
    QColor focusRingColor() const;
    QColor successColor() const;
    QColor warningColor() const;
    QColor dangerColor() const;
    QColor infoColor() const;
    QColor purpleColor() const;
    QColor tealColor() const;
    QColor yellowColor() const;
    static QColor onAccentColor();
    static QColor brandColor();
    QVariantList modes() const;
    // The primary label colour (white in dark, black in light) at an opacity.
    // Not for QML: a binding calling a method does not follow the appearance.
    QColor primary(qreal opacity) const;
    // White or black at an opacity in both appearances, for surfaces that do
    // not follow the appearance (tooltips, scrims, the cursor dot).
    Q_INVOKABLE static QColor fixedWhite(qreal opacity);
    Q_INVOKABLE static QColor fixedBlack(qreal opacity);
    // The neutral mid-grey of hairline outlines, the same in both appearances.
    Q_INVOKABLE static QColor fixedGray(qreal opacity);
    QVariantList accents() const;

    // "light" or "dark" for a forced mode; empty when the window follows the
    // desktop (also for any string that names no mode).
    static QString preferredColorScheme(const QString &storedAppearance);
    // Unknown accent strings tint with green.
    static QColor accentColor(const QString &storedAccent);
    static bool effectiveDarkness(const QString &storedAppearance, bool environmentIsDark);
    // WCAG contrast ratio of a colour drawn over an opaque background (1 to 21).
    static qreal contrastRatio(const QColor &foreground, const QColor &background);
    // The colour moved towards white (dark) or black (light) until it reaches
    // `ratio` against every background.
    static QColor readableOn(const QColor &color, const QList<QColor> &backgrounds, bool dark, qreal ratio);

Q_SIGNALS:
    void appearanceChanged();
    void accentChanged();
    void systemIsDarkChanged();
    void isDarkChanged();
    // Either the darkness or the accent changed: colours mixing both follow it.
    void tintChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AppAppearance(QObject *parent = nullptr);
    static bool desktopPaletteIsDark();

    QString m_appearance;
    QString m_accent;
    bool m_systemIsDark = false;
};
