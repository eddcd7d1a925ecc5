#include "App/SignedInStartFiles.h"

#include <QQmlComponent>

namespace SignedInStartFiles {

QList<QUrl> all()
{
    static const QList<QUrl> files{
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Views/DashboardRoute.qml")),
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Views/ChatEmptySurface.qml")),
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Composer/ChatComposerCard.qml")),
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Views/ChatTimelineSurface.qml")),
    };
    return files;
}

void preload(QQmlEngine &engine, QObject *owner)
{
    for (const QUrl &file : all())
        new QQmlComponent(&engine, file, QQmlComponent::Asynchronous, owner);
}

} // namespace SignedInStartFiles
