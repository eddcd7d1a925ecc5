/*
 * Picks a file's symbol from the text after the last dot, lower-cased, and falls back to "doc" for
 * names without a dot or with an extension the table lacks.
 */
#include "Features/WorkspaceTree/Models/WorkspaceFileIconName.h"

#include <QHash>

QString workspaceFileIconName(const QString &fileName)
{
    static const QString code = QStringLiteral("chevron.left.forwardslash.chevron.right");
    static const QHash<QString, QString> byExtension{
        {QStringLiteral("md"), QStringLiteral("doc.richtext")},
        {QStringLiteral("json"), QStringLiteral("curlybraces")},
        {QStringLiteral("yaml"), QStringLiteral("list.bullet.rectangle")},
        {QStringLiteral("yml"), QStringLiteral("list.bullet.rectangle")},
        {QStringLiteral("txt"), QStringLiteral("doc.text")},
        {QStringLiteral("py"), code},
        {QStringLiteral("swift"), QStringLiteral("swift")},
        {QStringLiteral("js"), code},
        {QStringLiteral("ts"), code},
    };
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral("doc");
    // "Notes.MD" looks up "md" and "archive.tar.gz" looks up "gz", which falls back; ".json"
    // counts as extension "json".
    return byExtension.value(fileName.mid(dot + 1).toLower(), QStringLiteral("doc"));
}
