#include "Features/Channels/ViewModels/WeixinQrImageProvider.h"

#include "Features/Channels/ViewModels/WeixinChannelViewModel.h"

#include <QQmlEngine>

WeixinQrImageProvider::WeixinQrImageProvider(WeixinChannelViewModel *login)
    : QQuickImageProvider(QQmlImageProviderBase::Image)
    , m_login(login)
{
}

void WeixinQrImageProvider::install(QQmlEngine &engine, WeixinChannelViewModel *login)
{
    engine.removeImageProvider(WeixinChannelViewModel::imageProviderId);
    engine.addImageProvider(WeixinChannelViewModel::imageProviderId, new WeixinQrImageProvider(login));
}

// The id only makes each image a new address; the image is always the current one.
QImage WeixinQrImageProvider::requestImage(const QString &, QSize *size, const QSize &)
{
    const QImage image = m_login && m_login->qrImage() ? *m_login->qrImage() : QImage();
    if (size)
        *size = image.size();
    return image;
}
