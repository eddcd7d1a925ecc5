#pragma once

#include "Platform/FileLauncher.h"

#include <QDBusConnection>

// The desktop's side of FileLauncher: xdg-open or the desktop portal through
// QDesktopServices, and the freedesktop file manager interface on the session
// bus (org.freedesktop.FileManager1 ShowItems).
class DesktopFileLauncher final : public FileLauncher
{
public:
    explicit DesktopFileLauncher(const QDBusConnection &bus = QDBusConnection::sessionBus());

    bool openUrl(const QUrl &url) override;
    bool showItems(const QList<QUrl> &files) override;

private:
    QDBusConnection m_bus;
};
