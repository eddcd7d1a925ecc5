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

QList<QUrl> openChat()
{
    static const QList<QUrl> files{
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Dashboard/SessionTitleUserMessagesPopover.qml")),
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Views/ChatTimelineSurface.qml")),
    };
    return files;
}

namespace {
void preloadFiles(const QList<QUrl> &files, QQmlEngine &engine, QObject *owner)
{
    for (const QUrl &file : files)
        new QQmlComponent(&engine, file, QQmlComponent::Asynchronous, owner);
}
} // namespace

void preload(QQmlEngine &engine, QObject *owner)
{
    preloadFiles(all(), engine, owner);
}

void preloadOpenChat(QQmlEngine &engine, QObject *owner)
{
    preloadFiles(openChat(), engine, owner);
}

} // namespace SignedInStartFiles
