/*
 * Lists the QML files of the route and of the two chat variants by qrc URL, and starts an
 * asynchronous compile of each requested one through a QQmlComponent that is never instantiated
 * here.
 */
#include "App/SignedInStartFiles.h"

#include <QQmlComponent>

namespace SignedInStartFiles {

QUrl route()
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/App/Views/DashboardRoute.qml"));
}

QList<QUrl> emptyChat()
{
    static const QList<QUrl> files{
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Views/ChatEmptySurface.qml")),
    };
    return files;
}

QList<QUrl> openChat()
{
    static const QList<QUrl> files{
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Dashboard/SessionTitleUserMessagesPopover.qml")),
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Views/ChatTimelineSurface.qml")),
        QUrl(QStringLiteral("qrc:/qt/qml/Zorvath/Features/Chat/Composer/ChatComposerCard.qml")),
    };
    return files;
}

namespace {
void preloadFiles(const QList<QUrl> &files, QQmlEngine &engine, QObject *owner)
{
    // No pointer is kept: as QObject parent, the owner deletes the components, which until then
    // hold the compiled files.
    for (const QUrl &file : files)
        new QQmlComponent(&engine, file, QQmlComponent::Asynchronous, owner);
}
} // namespace

void preloadRoute(QQmlEngine &engine, QObject *owner)
{
    preloadFiles({route()}, engine, owner);
}

void preloadChat(QQmlEngine &engine, QObject *owner, bool withMessages)
{
    // With messages three files start compiling, without them just one.
    preloadFiles(withMessages ? openChat() : emptyChat(), engine, owner);
}

} // namespace SignedInStartFiles
