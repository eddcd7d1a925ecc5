#include "App/WindowPlacement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>

#include <algorithm>

namespace {

const QString geometryKey = QStringLiteral("mainWindow/geometry");
const QString screenKey = QStringLiteral("mainWindow/screen");
const QString maximizedKey = QStringLiteral("mainWindow/maximized");

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// The screen it was on while it still overlaps that, else the one it
// overlaps most, else the one it was on, else the primary.
const WindowPlacement::ScreenArea &screenFor(const WindowPlacement::Placement &placement,
                                             const QList<WindowPlacement::ScreenArea> &screens)
{
    const auto named = std::find_if(screens.cbegin(), screens.cend(), [&](const WindowPlacement::ScreenArea &screen) {
        return !placement.screenName.isEmpty() && screen.name == placement.screenName;
    });
    if (named != screens.cend() && overlap(named->available, placement.geometry) > 0)
        return *named;
    const auto most = std::max_element(screens.cbegin(), screens.cend(), [&](const auto &a, const auto &b) {
        return overlap(a.available, placement.geometry) < overlap(b.available, placement.geometry);
    });
    if (overlap(most->available, placement.geometry) > 0)
        return *most;
    return named != screens.cend() ? *named : screens.constFirst();
}

QList<WindowPlacement::ScreenArea> todaysScreens()
{
    QList<WindowPlacement::ScreenArea> screens;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        screens.append({primary->name(), primary->availableGeometry()});
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            screens.append({screen->name(), screen->availableGeometry()});
    }
    return screens;
}

} // namespace

std::optional<WindowPlacement::Placement> WindowPlacement::load()
{
    const QSettings settings;
    const QRect geometry = settings.value(geometryKey).toRect();
    if (!geometry.isValid())
        return std::nullopt;
    return Placement{geometry, settings.value(screenKey).toString(), settings.value(maximizedKey).toBool()};
}

QRect WindowPlacement::placed(const Placement &placement, const QList<ScreenArea> &screens)
{
    if (screens.isEmpty())
        return placement.geometry;
    const QRect area = screenFor(placement, screens).available;
    const QSize size = placement.geometry.size().boundedTo(area.size());
    const int x = std::clamp(placement.geometry.x(), area.left(), area.left() + area.width() - size.width());
    const int y = std::clamp(placement.geometry.y(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(x, y), size};
}

QVariantMap WindowPlacement::initialWindowProperties()
{
    const std::optional<Placement> kept = load();
    if (!kept)
        return {};
    const QRect geometry = placed(*kept, todaysScreens());
    QVariantMap properties{{QStringLiteral("x"), geometry.x()},
                           {QStringLiteral("y"), geometry.y()},
                           {QStringLiteral("width"), geometry.width()},
                           {QStringLiteral("height"), geometry.height()}};
    if (kept->maximized)
        properties.insert(QStringLiteral("visibility"), int(QWindow::Maximized));
    return properties;
}

WindowPlacement::WindowPlacement(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    m_declaredMinimum = window->minimumSize();
    const std::optional<Placement> kept = load();
    // A window made maximised has the screen's geometry already.
    m_placement.geometry = kept ? placed(*kept, todaysScreens()) : window->geometry();
    follow();
    for (const auto change : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, change, this, &WindowPlacement::follow);
    connect(window, &QWindow::windowStateChanged, this, &WindowPlacement::follow);
    fitMinimumSize();
    connect(window, &QWindow::screenChanged, this, &WindowPlacement::fitMinimumSize);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacement::save);
}

void WindowPlacement::follow()
{
    if (!m_window)
        return;
    const Qt::WindowStates state = m_window->windowStates();
    if (state.testFlag(Qt::WindowMinimized))
        return;
    m_placement.maximized = state.testFlag(Qt::WindowMaximized);
    if (QScreen *screen = m_window->screen())
        m_placement.screenName = screen->name();
    const QRect geometry = m_window->geometry();
    if (!state.testFlag(Qt::WindowMaximized) && !state.testFlag(Qt::WindowFullScreen)) {
        if (geometry != m_placement.geometry) {
            m_previousGeometry = m_placement.geometry;
            m_placement.geometry = geometry;
        }
        return;
    }
    // A maximised or full-screen window's geometry is the screen's; the size
    // to go back to is the one before, which a window system that resizes
    // before it reports the new state has just replaced.
    if (geometry == m_placement.geometry && m_previousGeometry.isValid())
        m_placement.geometry = m_previousGeometry;
}

void WindowPlacement::fitMinimumSize()
{
    QScreen *screen = m_window ? m_window->screen() : nullptr;
    if (!screen)
        return;
    // Qt keeps a window at least its minimum size even when maximised, and a
    // Wayland compositor ends the connection of a maximised window larger than
    // it was told to be. Wayland names no work area (an output's panels are
    // the compositor's), so a quarter of the output is left for them there.
    QSize room = screen->availableSize();
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        room = room * 3 / 4;
    m_window->setMinimumSize(m_declaredMinimum.boundedTo(room));
}

void WindowPlacement::save() const
{
    QSettings settings;
    settings.setValue(geometryKey, m_placement.geometry);
    settings.setValue(screenKey, m_placement.screenName);
    settings.setValue(maximizedKey, m_placement.maximized);
}
