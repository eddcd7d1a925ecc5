/*
 * Finds a content type identifier for a path by asking Qt's MIME database for a type and
 * translating the type's name through a fixed table. forPath tries the file on disk, then the bare
 * extension, then settles for the generic identifier; on the way identifierOf offers a type's
 * name, then its ancestors' names, to forMimeType. Between these steps an empty string means "no
 * identifier", which is what lets one attempt hand over to the next.
 */
#include "Features/Attachments/Services/ContentTypeIdentifier.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace {

const QString genericData = QStringLiteral("public.data");

// Built at the first call and shared afterwards. Lookups are by exact name, so a key must be the
// name QMimeType::name() reports; an alias would not match.
const QHash<QString, QString> &identifiersByMimeType()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("inode/directory"), QStringLiteral("public.folder")},
        {QStringLiteral("image/png"), QStringLiteral("public.png")},
        {QStringLiteral("image/jpeg"), QStringLiteral("public.jpeg")},
        {QStringLiteral("image/gif"), QStringLiteral("com.compuserve.gif")},
        {QStringLiteral("image/webp"), QStringLiteral("org.webmproject.webp")},
        {QStringLiteral("image/heic"), QStringLiteral("public.heic")},
        {QStringLiteral("image/heif"), QStringLiteral("public.heif")},
        {QStringLiteral("image/tiff"), QStringLiteral("public.tiff")},
        {QStringLiteral("image/bmp"), QStringLiteral("com.microsoft.bmp")},
        {QStringLiteral("image/svg+xml"), QStringLiteral("public.svg-image")},
        {QStringLiteral("application/pdf"), QStringLiteral("com.adobe.pdf")},
        {QStringLiteral("text/plain"), QStringLiteral("public.plain-text")},
        {QStringLiteral("text/markdown"), QStringLiteral("net.daringfireball.markdown")},
        {QStringLiteral("text/csv"), QStringLiteral("public.comma-separated-values-text")},
        {QStringLiteral("text/html"), QStringLiteral("public.html")},
        {QStringLiteral("application/json"), QStringLiteral("public.json")},
        {QStringLiteral("application/xml"), QStringLiteral("public.xml")},
        {QStringLiteral("application/zip"), QStringLiteral("public.zip-archive")},
        {QStringLiteral("application/msword"), QStringLiteral("com.microsoft.word.doc")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
         QStringLiteral("org.openxmlformats.wordprocessingml.document")},
        {QStringLiteral("application/vnd.ms-excel"), QStringLiteral("com.microsoft.excel.xls")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
         QStringLiteral("org.openxmlformats.spreadsheetml.sheet")},
        {QStringLiteral("application/vnd.ms-powerpoint"), QStringLiteral("com.microsoft.powerpoint.ppt")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
         QStringLiteral("org.openxmlformats.presentationml.presentation")},
    };
    return table;
}

QString identifierOf(const QMimeType &type)
{
    // The default type only says that nothing matched. Returning empty here lets forPath go on to
    // the extension.
    if (!type.isValid() || type.isDefault())
        return {};
    // The type's own name goes first, or a broader ancestor could win: a .docx file is also a kind
    // of application/zip. With no row of its own, text/x-csrc ends up as "public.plain-text"
    // through its ancestor text/plain.
    if (QString known = ContentTypeIdentifier::forMimeType(type.name()); !known.isEmpty())
        return known;
    // A type of its own, such as a README, is taken as the nearest type it is a kind of.
    for (const QString &parent : type.allAncestors())
        if (QString known = ContentTypeIdentifier::forMimeType(parent); !known.isEmpty())
            return known;
    return {};
}

} // namespace

QString ContentTypeIdentifier::forMimeType(const QString &mimeType)
{
    // Both families are settled by prefix before the table is consulted, so a row for a single
    // audio or video type would have no effect.
    if (mimeType.startsWith(QLatin1String("audio/")))
        return QStringLiteral("public.audio");
    if (mimeType.startsWith(QLatin1String("video/")))
        return QStringLiteral("public.movie");
    return identifiersByMimeType().value(mimeType);
}

QString ContentTypeIdentifier::forPath(const QString &path, bool isDirectory)
{
    // The caller's flag decides without a look at the disk, so a folder that is gone still gets
    // its identifier.
    if (isDirectory)
        return QStringLiteral("public.folder");
    const QMimeDatabase database;
    const QFileInfo info(path);
    if (info.exists())
        if (QString fromFile = identifierOf(database.mimeTypeForFile(info)); !fromFile.isEmpty())
            return fromFile;
    // Reached for a missing file and also for an existing one whose type led to no identifier.
    // MatchExtension looks at the name alone and opens nothing.
    if (QString fromName = identifierOf(database.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension));
        !fromName.isEmpty())
        return fromName;
    return genericData;
}
