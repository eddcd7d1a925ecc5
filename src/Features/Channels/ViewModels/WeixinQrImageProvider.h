#pragma once

#include <QPointer>
#include <QQuickImageProvider>

class QQmlEngine;
class WeixinChannelViewModel;

// Serves the login's current code image to QML under
// "image://weixinqr/<number>". Images load on the GUI thread (the sheet does
// not ask for asynchronous loading), where the login keeps its image.
class WeixinQrImageProvider : public QQuickImageProvider
{
public:
    explicit WeixinQrImageProvider(WeixinChannelViewModel *login);

    // Hands the engine a provider for this login; the engine owns it.
    static void install(QQmlEngine &engine, WeixinChannelViewModel *login);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QPointer<WeixinChannelViewModel> m_login;
};
