#pragma once

#include <QObject>
#include <QString>

// Posts a notice to the desktop's notification service over the session bus.
// Every notice is its own (none replaces an earlier one). Tests subclass it to
// record notices instead of showing them.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject *parent = nullptr);

    virtual void post(const QString &title, const QString &body);

Q_SIGNALS:
    void posted();
    void failed(const QString &error);
};
