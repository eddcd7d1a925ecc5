#pragma once

#include "Features/Channels/Models/WeixinLoginStatus.h"
#include "Features/Channels/ViewModels/WeixinLoginOperations.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringDecoder>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class WeixinLoginTrace;

// The Weixin QR login: runs the core's login command, reads the code it
// prints as text art into an image, recognises the success phrase and a
// failed end. Each login has a number; a child whose login was cancelled or
// replaced changes nothing any more.
class WeixinChannelViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app's service container")
    Q_PROPERTY(WeixinLoginPhases::WeixinLoginPhase loginPhase READ loginPhase NOTIFY loginStatusChanged)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY loginStatusChanged)
    Q_PROPERTY(bool hasQrImage READ hasQrImage NOTIFY qrImageChanged)
    // Changes with every new image, so an image element loads it again.
    Q_PROPERTY(QString qrImageSource READ qrImageSource NOTIFY qrImageChanged)

public:
    static inline const QString loginCommand = QStringLiteral("orvane channels login --channel orvane-weixin 2>&1");
    static inline const QString imageProviderId = QStringLiteral("weixinqr");

    explicit WeixinChannelViewModel(WeixinLoginOperations operations, QObject *parent = nullptr);
    ~WeixinChannelViewModel() override;

    const WeixinLoginStatus &loginStatus() const { return m_loginStatus; }
    WeixinLoginPhase loginPhase() const { return m_loginStatus.phase; }
    QString failureMessage() const { return m_loginStatus.message; }
    const std::optional<QImage> &qrImage() const { return m_qrImage; }
    bool hasQrImage() const { return m_qrImage.has_value(); }
    QString qrImageSource() const;
    WeixinLoginChild *loginProcess() const { return m_child; }

    void setLoginStatus(const WeixinLoginStatus &status);
    void setQrImage(const std::optional<QImage> &image);

    // Starts a login, replacing any running one.
    Q_INVOKABLE void loginWeixinChannel();
    // Ends the running child; the shown state stays.
    Q_INVOKABLE void cancelWeixinLogin();
    // Cancels, then back to the start: no image, idle.
    Q_INVOKABLE void resetWeixinLogin();

Q_SIGNALS:
    void loginStatusChanged();
    void qrImageChanged();
    // A success phrase arrived; the channel list is to be read again.
    void loginSucceeded();

private:
    struct Login;

    void startChild();
    void handleOutput(quint64 generation, const QByteArray &bytes);
    void handleEnd(quint64 generation, int status);
    void readLate(quint64 generation, int status);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    void trace(const QString &message);
    void releaseChild();

    WeixinLoginOperations m_operations;
    WeixinLoginStatus m_loginStatus;
    std::optional<QImage> m_qrImage;
    quint64 m_imageNumber = 0;
    quint64 m_generation = 0;
    QPointer<WeixinLoginChild> m_child;
    std::unique_ptr<Login> m_login;
};
