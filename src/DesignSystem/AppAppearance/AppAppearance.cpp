/*
 * Holds the user's appearance and accent choices and derives the window's colours from them. The
 * choices are kept as text in QSettings and interpreted on reading, so an unknown text falls back
 * to the system scheme or to green. isDark() combines the stored mode with the desktop's darkness,
 * which eventFilter() keeps up to date, and the scheme-dependent colours ask it on each call.
 * Changes to darkness or accent both lead to tintChanged. Accent text and the focus ring are
 * further adjusted by readableOn() until they stand out enough.
 */
#include "DesignSystem/AppAppearance/AppAppearance.h"

#include "DesignSystem/AppAppearance/AppAccentPalette.h"
#include "DesignSystem/AppAppearance/AppAppearanceMode.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPalette>
#include <QQmlEngine>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {
// Names under which the choices are saved; renaming one would lose the users' saved setting.
const auto appearanceKey = QStringLiteral("appAppearance");
const auto accentKey = QStringLiteral("appAccent");
// The WCAG minimum for normal-size text.
constexpr qreal textContrast = 4.5;
// Controls and focus indicators against what lies next to them (WCAG 1.4.11).
constexpr qreal nonTextContrast = 3.0;

// Undoes the sRGB encoding of a channel from 0 to 1, since luminance has to be summed from linear
// light.
qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1.
qreal luminance(const QColor &color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Straight interpolation per channel: amount 0 gives the first colour, 1 the second. The result is
// opaque whatever the alpha of the inputs.
QColor mixed(const QColor &from, const QColor &to, qreal amount)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount));
}

// A translucent colour composited over an opaque one.
QColor over(const QColor &top, const QColor &bottom)
{
    return mixed(bottom, QColor::fromRgbF(top.redF(), top.greenF(), top.blueF()), top.alphaF());
}
}

AppAppearance::AppAppearance(QObject *parent)
    : QObject(parent)
{
    QSettings settings;
    // Written straight to the members, so loading neither emits signals nor saves the values
    // again.
    m_appearance = settings.value(appearanceKey, QStringLiteral("system")).toString();
    m_accent = settings.value(accentKey, QStringLiteral("green")).toString();
    m_systemIsDark = desktopPaletteIsDark();
    connect(this, &AppAppearance::isDarkChanged, this, &AppAppearance::tintChanged);
    connect(this, &AppAppearance::accentChanged, this, &AppAppearance::tintChanged);
    // A desktop theme switch reaches the application as a palette change.
    if (qGuiApp)
        qGuiApp->installEventFilter(this);
}

// The first call should come once the application exists: without it no event filter is installed
// and the desktop counts as light.
AppAppearance *AppAppearance::shared()
{
    static AppAppearance *instance = new AppAppearance(qApp);
    return instance;
}

AppAppearance *AppAppearance::create(QQmlEngine *, QJSEngine *)
{
    AppAppearance *instance = shared();
    // Without this the QML engine could delete the object, which C++ code keeps using through
    // shared().
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void AppAppearance::setAppearance(const QString &appearance)
{
    if (m_appearance == appearance)
        return;
    // Taken before the change, so isDarkChanged goes out just when the visible result differs.
    // Going from "system" to "dark" on a dark desktop emits appearanceChanged alone.
    const bool wasDark = isDark();
    m_appearance = appearance;
    QSettings().setValue(appearanceKey, appearance);
    emit appearanceChanged();
    if (wasDark != isDark())
        emit isDarkChanged();
}

void AppAppearance::setAccent(const QString &accent)
{
    if (m_accent == accent)
        return;
    m_accent = accent;
    QSettings().setValue(accentKey, accent);
    emit accentChanged();
}

QColor AppAppearance::accentColor() const { return accentColor(m_accent); }

QString AppAppearance::preferredColorScheme() const { return preferredColorScheme(m_appearance); }

void AppAppearance::setSystemIsDark(bool dark)
{
    if (m_systemIsDark == dark)
        return;
    // With a fixed "light" or "dark" choice the desktop's switch is recorded and announced, but
    // isDark() stays the same and isDarkChanged is not emitted.
    const bool wasDark = isDark();
    m_systemIsDark = dark;
    emit systemIsDarkChanged();
    if (wasDark != isDark())
        emit isDarkChanged();
}

bool AppAppearance::isDark() const { return effectiveDarkness(m_appearance, m_systemIsDark); }

QColor AppAppearance::labelColor() const
{
    return isDark() ? QColor::fromRgbF(1, 1, 1, 0.85f) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor AppAppearance::secondaryLabelColor() const
{
    return isDark() ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}

QColor AppAppearance::windowBackgroundColor() const
{
    return isDark() ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xec, 0xec, 0xec);
}

QColor AppAppearance::controlBackgroundColor() const
{
    return isDark() ? QColor(0x28, 0x28, 0x28) : QColor(0xff, 0xff, 0xff);
}

QColor AppAppearance::tertiaryLabelColor() const { return primary(isDark() ? 0.35 : 0.3); }

QColor AppAppearance::controlFillColor() const
{
    return isDark() ? QColor(0x3a, 0x3a, 0x3c) : QColor(0xe3, 0xe3, 0xe8);
}

QColor AppAppearance::separatorColor() const { return primary(isDark() ? 0.14 : 0.1); }

QColor AppAppearance::cardBackgroundColor() const
{
    return isDark() ? QColor(0x2a, 0x2a, 0x2c) : QColor(0xf7, 0xf7, 0xf8);
}

QColor AppAppearance::hoverBackgroundColor() const { return primary(isDark() ? 0.08 : 0.05); }

// Translucent, so what lies beneath shows through; accentTextColor() composites it over the
// surfaces before measuring contrast.
QColor AppAppearance::selectionBackgroundColor() const
{
    QColor tint = accentColor();
    tint.setAlphaF(isDark() ? 0.3f : 0.18f);
    return tint;
}

// Finds one accent shade that can be read on nine backgrounds: the window, control and card
// surfaces, each plain, under a 10% accent tint and under the selection colour.
QColor AppAppearance::accentTextColor() const
{
    QColor tint = accentColor();
    tint.setAlphaF(0.1f);
    QList<QColor> backgrounds;
    for (const QColor &base : {windowBackgroundColor(), controlBackgroundColor(), cardBackgroundColor()})
        backgrounds << base << over(tint, base) << over(selectionBackgroundColor(), base);
    return readableOn(accentColor(), backgrounds, isDark(), textContrast);
}

// Held to the lower ratio for non-text parts and measured on the three plain surfaces, so it can
// stay closer to the chosen accent than accentTextColor().
QColor AppAppearance::focusRingColor() const
{
    return readableOn(accentColor(), {windowBackgroundColor(), controlBackgroundColor(), cardBackgroundColor()}, isDark(),
                      nonTextContrast);
}

QColor AppAppearance::successColor() const
{
    return isDark() ? QColor(0x30, 0xd1, 0x58) : QColor(0x24, 0xa1, 0x48);
}

QColor AppAppearance::warningColor() const
{
    return isDark() ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc9, 0x6a, 0x00);
}

QColor AppAppearance::dangerColor() const
{
    return isDark() ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x00, 0x15);
}

QColor AppAppearance::infoColor() const
{
    return isDark() ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x6e, 0xdb);
}

QColor AppAppearance::purpleColor() const
{
    return isDark() ? QColor(0xbf, 0x5a, 0xf2) : QColor(0x8e, 0x44, 0xc9);
}

QColor AppAppearance::tealColor() const
{
    return isDark() ? QColor(0x40, 0xc8, 0xe0) : QColor(0x1a, 0x8f, 0xa3);
}

QColor AppAppearance::yellowColor() const
{
    return isDark() ? QColor(0xff, 0xd6, 0x0a) : QColor(0xd4, 0xa8, 0x00);
}

QColor AppAppearance::onAccentColor() { return fixedWhite(1); }

QColor AppAppearance::brandColor() { return QColor(0xff, 0x00, 0x00); }

// The scheme's foreground at a given opacity: white when dark, black when light. Separators, hover
// fills and tertiary labels are built on it.
QColor AppAppearance::primary(qreal opacity) const
{
    return isDark() ? fixedWhite(opacity) : fixedBlack(opacity);
}

QColor AppAppearance::fixedWhite(qreal opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

QColor AppAppearance::fixedBlack(qreal opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

QColor AppAppearance::fixedGray(qreal opacity)
{
    QColor gray(0x8e, 0x8e, 0x93);
    gray.setAlphaF(float(opacity));
    return gray;
}

// Packs the modes as maps that QML can read; rawValue is the text to hand to setAppearance().
QVariantList AppAppearance::modes() const
{
    QVariantList list;
    for (const AppAppearanceMode mode : allAppAppearanceModes()) {
        list.append(QVariantMap{{QStringLiteral("rawValue"), rawValue(mode)},
                                {QStringLiteral("label"), label(mode)},
                                {QStringLiteral("symbol"), symbolName(mode)}});
    }
    return list;
}

QVariantList AppAppearance::accents() const
{
    QVariantList list;
    for (const AppAccentPalette accent : allAppAccentPalettes()) {
        list.append(QVariantMap{{QStringLiteral("rawValue"), rawValue(accent)},
                                {QStringLiteral("label"), label(accent)},
                                {QStringLiteral("color"), color(accent)}});
    }
    return list;
}

// Empty means that no scheme is forced, which covers "system" as well as a text that is not
// recognised. effectiveDarkness() relies on this to fall back to the desktop.
QString AppAppearance::preferredColorScheme(const QString &storedAppearance)
{
    switch (appAppearanceModeFromRawValue(storedAppearance).value_or(AppAppearanceMode::System)) {
    case AppAppearanceMode::Light: return QStringLiteral("light");
    case AppAppearanceMode::Dark: return QStringLiteral("dark");
    case AppAppearanceMode::System: break;
    }
    return QString();
}

QColor AppAppearance::accentColor(const QString &storedAccent)
{
    return color(appAccentPaletteFromRawValue(storedAccent).value_or(AppAccentPalette::Green));
}

bool AppAppearance::effectiveDarkness(const QString &storedAppearance, bool environmentIsDark)
{
    const QString scheme = preferredColorScheme(storedAppearance);
    if (scheme.isEmpty())
        return environmentIsDark;
    return scheme == QLatin1String("dark");
}

// The background is taken as opaque, and a translucent foreground is composited over it first. The
// lighter side is divided by the darker, so the result is at least 1: white on black gives 1.05 /
// 0.05 = 21.
qreal AppAppearance::contrastRatio(const QColor &foreground, const QColor &background)
{
    const qreal a = luminance(over(foreground, background)) + 0.05;
    const qreal b = luminance(background) + 0.05;
    return a > b ? a / b : b / a;
}

// Moves the colour towards white on dark or black on light in steps of 2% and returns the first
// shade that reaches the ratio on all backgrounds, so it stays as near the original as the steps
// allow. A colour that already passes comes back at step 0. If none passes up to 98%, pure white
// or black is returned, even where that misses the ratio too.
QColor AppAppearance::readableOn(const QColor &color, const QList<QColor> &backgrounds, bool dark, qreal ratio)
{
    const QColor target = dark ? fixedWhite(1) : fixedBlack(1);
    constexpr int steps = 50;
    for (int step = 0; step < steps; ++step) {
        const QColor candidate = mixed(color, target, qreal(step) / steps);
        const bool readable = std::all_of(backgrounds.cbegin(), backgrounds.cend(), [&](const QColor &background) {
            return contrastRatio(candidate, background) >= ratio;
        });
        if (readable)
            return candidate;
    }
    return target;
}

bool AppAppearance::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application also sees events meant for other objects, hence the test of the
    // receiver. The event is passed on, not consumed.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        setSystemIsDark(desktopPaletteIsDark());
    return QObject::eventFilter(watched, event);
}

bool AppAppearance::desktopPaletteIsDark()
{
    if (!qGuiApp)
        return false;
    // Judged by the window colour's lightness: #1e1e1e is about 0.12 and counts as dark, #ececec
    // about 0.93 and counts as light.
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}
