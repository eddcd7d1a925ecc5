#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The running login command of one Weixin login, as the login sees it: bytes
// of its merged output, then its end. `terminate` ends the whole command,
// whatever it started; the child reports its end afterwards as usual.
class WeixinLoginChild : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void terminate() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    void started(qint64 processId);
    void failedToStart(const QString &description);
    void outputArrived(const QByteArray &bytes);
    // The exit status, or the signal number of a child ended by a signal.
    void ended(int status);
};
