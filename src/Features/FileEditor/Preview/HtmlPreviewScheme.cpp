/*
 * Keeps the scheme's name in one place, for registering it and for addresses.
 */
#include "Features/FileEditor/Preview/HtmlPreviewScheme.h"

#include "Platform/WebProfiles.h"

namespace HtmlPreviewScheme {

QString name()
{
    return QStringLiteral("qvxhtmlpreview");
}

void registerScheme()
{
    WebProfiles::declareScheme({name().toLatin1(), false});
}

} // namespace HtmlPreviewScheme
