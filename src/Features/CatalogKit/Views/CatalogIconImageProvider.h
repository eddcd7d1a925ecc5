#pragma once

#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

// Hands skill and plugin icons from the shared cache to QML images, which
// load them off the main thread ("image://catalogicons/…").
class CatalogIconImageProvider : public QQuickImageProvider
{
public:
    CatalogIconImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Adds the provider to the engine once.
    static void install(QQmlEngine &engine);
    // The image source of an icon file; empty for none.
    static QString imageSource(const QUrl &fileURL);
    static QUrl fileURL(const QString &id);

    static inline const QString providerId = QStringLiteral("catalogicons");
};
