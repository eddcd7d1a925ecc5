/*
 * Loads a plugin folder's own manifest into a plain struct by walking two tables that pair each
 * JSON key with the member it fills. Reading is all or nothing: one value that its reader rejects
 * discards the whole manifest.
 */
#include "Features/Plugins/Models/OrvanePluginManifest.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/JsonFieldReaders.h"

#include <QDir>

#include <utility>

std::optional<OrvanePluginManifest> OrvanePluginManifest::read(const QString &pluginFolder)
{
    const std::optional<QJsonObject> object = AtomicJsonFile::readObject(QDir(pluginFolder).filePath(fileName()));
    if (!object)
        return std::nullopt;
    using Manifest = OrvanePluginManifest;
    // A new text key needs only a row here and a matching optional member, because the loop below
    // handles every row alike.
    const std::pair<const char *, std::optional<QString> Manifest::*> texts[] = {
        {"id", &Manifest::id},
        {"name", &Manifest::name},
        {"displayName", &Manifest::displayName},
        {"description", &Manifest::description},
        {"longDescription", &Manifest::longDescription},
        {"version", &Manifest::version},
        {"developerName", &Manifest::developerName},
        {"category", &Manifest::category},
        {"systemIcon", &Manifest::systemIcon},
        {"icon", &Manifest::icon},
        {"homepageURL", &Manifest::homepageURL},
        {"repositoryURL", &Manifest::repositoryURL},
        {"kind", &Manifest::kind},
    };
    const std::pair<const char *, QStringList Manifest::*> lists[] = {
        {"capabilities", &Manifest::capabilities},
        {"keywords", &Manifest::keywords},
        {"channels", &Manifest::channels},
    };
    Manifest manifest;
    for (const auto &[key, member] : texts) {
        auto text = JsonFieldReaders::optionalString(*object, key);
        if (!text)
            return std::nullopt;
        // An absent key leaves the member empty, so callers can tell it from a key written as "".
        manifest.*member = std::move(*text);
    }
    for (const auto &[key, member] : lists) {
        auto list = JsonFieldReaders::optionalStringList(*object, key);
        if (!list)
            return std::nullopt;
        // Lists lose that distinction: an absent key and an empty array both end as an empty list.
        manifest.*member = list->value_or(QStringList());
    }
    return manifest;
}
