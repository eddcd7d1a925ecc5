#pragma once

#include <QDeadlineTimer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <expected>

class QLocalServer;
class QLocalSocket;
class QWindow;

// One running app per home. The first start holds a lock file in the app's
// data folder and listens on a local socket named after that folder; a later
// start asks it to come to the front and ends. A lock whose holder died is
// taken over.
class SingleAppInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role { First, HandedOver };

    explicit SingleAppInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleAppInstance() override;

    // First: this start holds the lock and answers the starts after it from
    // now on (also when the lock cannot be made at all, which is logged).
    // HandedOver: the running app took the request. An error when it holds
    // the lock but gives no answer within `answerWait`.
    std::expected<Role, QString> claim(std::chrono::milliseconds answerWait = std::chrono::seconds(5));

    // Each request from a later start shows `window` again, also from the
    // tray or minimised, and brings it to the front.
    void showOnRequest(QWindow &window);

    // The local socket of the app running on `dataFolder`.
    static QString serverName(const QString &dataFolder);

Q_SIGNALS:
    // A later start asked for the window.
    void activationRequested();

private:
    bool askRunningAppToActivate(QDeadlineTimer deadline) const;
    void listen();
    void answer(QLocalSocket &socket);

    QString m_dataFolder;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};
