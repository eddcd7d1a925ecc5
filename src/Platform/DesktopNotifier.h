#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Posts a notice to the desktop's notification service over the session bus.
// Every notice is its own (none replaces an earlier one). Tests subclass it to
// record notices instead of showing them.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject *parent = nullptr);

    virtual void post(const QString &title, const QString &body);
    // The icon file a notice shows; by default the program's own, found
    // beside it. Empty: the icon named after the desktop entry.
    void setIconFile(const QString &path) { m_iconFile = path; }

Q_SIGNALS:
    void posted();
    void failed(const QString &error);

private:
    QString appIcon(const QString &desktopEntry) const;

    std::optional<QString> m_iconFile;
};
