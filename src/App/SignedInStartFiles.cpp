#include "App/SignedInStartFiles.h"

#include <QQmlComponent>

namespace SignedInStartFiles {

QList<QUrl> all()
{
    static const QList<QUrl> files{
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Views/DashboardRoute.qml")),
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Views/ChatEmptySurface.qml")),
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Composer/ChatComposerCard.qml")),
    };
    return files;
}

QUrl timeline()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Views/ChatTimelineSurface.qml"));
}

void preload(QQmlEngine &engine, QObject *owner)
{
    for (const QUrl &file : all())
        new QQmlComponent(&engine, file, QQmlComponent::Asynchronous, owner);
}

void preloadTimeline(QQmlEngine &engine, QObject *owner)
{
    new QQmlComponent(&engine, timeline(), QQmlComponent::Asynchronous, owner);
}

} // namespace SignedInStartFiles
