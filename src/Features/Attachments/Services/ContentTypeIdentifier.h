#pragma once

#include <QString>

// The platform-neutral content type identifier ("public.png",
// "public.folder", …) of an attached path, as the agent reads it in the
// attachment manifest. The MIME type comes from the shared MIME database;
// anything without an identifier of its own is "public.data".
class ContentTypeIdentifier
{
public:
    // A folder is "public.folder"; an existing file is typed by its name and
    // content, a missing one by its extension as written.
    static QString forPath(const QString &path, bool isDirectory);
    // The identifier of one MIME type, or nothing when it has none here.
    static QString forMimeType(const QString &mimeType);
};
