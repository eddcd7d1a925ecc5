#include "App/StartupFrameLog.h"

#include "App/MainContentRouter.h"
#include "Core/Auth/AuthManager.h"
#include "Core/Install/BundledResources.h"
#include "Platform/LoadedLibraryCount.h"
#include "Platform/PhaseLog.h"
#include "Platform/ProgramFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <ctime>
#include <unistd.h>

namespace {

const QLoggingCategory &startupTrace()
{
    return PhaseLog::traceCategoryFor("Startup");
}

// Milliseconds since the process started, from the kernel's own record.
qint64 processAgeMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The start time is field 22; the fields after the command name start at field 3.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    return qint64(nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK)));
}

QList<LogField> memoryFields()
{
    QList<LogField> fields;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return fields;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            fields.append({QStringLiteral("rss_kb"), QString::fromLatin1(line.mid(6).trimmed().split(' ').value(0))});
        else if (line.startsWith("VmHWM:"))
            fields.append({QStringLiteral("peak_rss_kb"), QString::fromLatin1(line.mid(6).trimmed().split(' ').value(0))});
    }
    return fields;
}

// The shared libraries loaded now, by their paths. Counted at the frame
// itself, from the dynamic linker's own list (reading the process's memory
// map took the frame line a millisecond later): the work that follows the
// first settled frame (the window icon's engine) loads more before a reader
// outside could look.
LogField loadedLibrariesField()
{
    return {QStringLiteral("libraries"), QString::number(loadedLibraryCount())};
}

// A chat row or the no-chats line on screen below `item`.
bool showsChatList(const QQuickItem *item)
{
    if (!item->isVisible())
        return false;
    const QString name = item->objectName();
    if (name.startsWith(QLatin1String("sessionRow_")) || name == QLatin1String("emptyListText"))
        return true;
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), showsChatList);
}

// "sign_in", "dashboard" or empty while neither is on screen.
QString shownScreen(const QQuickWindow *window)
{
    const auto *router = window->findChild<MainContentRouter *>();
    if (!router)
        return {};
    if (!router->isSignedIn()) {
        // While the sign-in is still being read the gate shows that it checks.
        const AuthManager *auth = router->authManager();
        const bool knownSignedOut = auth && auth->state().kind() == AuthState::Kind::NotLoggedIn;
        return knownSignedOut ? QStringLiteral("sign_in") : QString();
    }
    if (router->viewMode() != MainContentRouter::Dashboard)
        return {};
    const auto *sidebar = window->findChild<QQuickItem *>(QStringLiteral("sidebar"));
    return sidebar && showsChatList(sidebar) ? QStringLiteral("dashboard") : QString();
}

} // namespace

void StartupFrameLog::watch(QQuickWindow *window)
{
    if (!window || !startupTrace().isDebugEnabled())
        return;
    const QList<LogField> folders{
        {QStringLiteral("resources"), BundledResources::directory()},
        {QStringLiteral("modules"), QFileInfo(ProgramFolders::moduleFilePath(QStringLiteral("libzorvath_crypto.so"))).absolutePath()}};
    qCDebug(startupTrace()).noquote() << PhaseLog::formatLine(QStringLiteral("program_folders"), folders, processAgeMs());
    new StartupFrameLog(window);
}

StartupFrameLog::StartupFrameLog(QQuickWindow *window)
    : QObject(window)
    , m_window(window)
{
    connect(window, &QQuickWindow::frameSwapped, this, &StartupFrameLog::frameSwapped);
}

void StartupFrameLog::frameSwapped()
{
    const QString screen = shownScreen(m_window);
    if (!screen.isEmpty() && screen != m_lastScreen) {
        QList<LogField> fields{{QStringLiteral("screen"), screen}};
        fields.append(memoryFields());
        fields.append(loadedLibrariesField());
        qCDebug(startupTrace()).noquote() << PhaseLog::formatLine(QStringLiteral("first_frame"), fields, processAgeMs());
        m_lastScreen = screen;
    }
    if (screen == u"dashboard") {
        deleteLater();
        return;
    }
    // The sign-in may be read, and the chats may land, after a frame: draw
    // again until the dashboard shows.
    m_window->update();
}
