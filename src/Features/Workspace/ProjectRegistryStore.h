#pragma once

#include "Features/Sessions/Models/AgentProjectBinding.h"
#include "Features/Sessions/Models/ProjectRecord.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

// The project registry file: every project and every binding of every agent,
// read and written whole.
class ProjectRegistryStore
{
public:
    struct Snapshot
    {
        QList<ProjectRecord> projects;
        QList<AgentProjectBinding> bindings;

        bool operator==(const Snapshot &) const = default;
    };

    ProjectRegistryStore();
    explicit ProjectRegistryStore(QString registryURL);

    QString registryURL() const { return m_registryURL; }

    // Nothing when the file is missing, unreadable or not a registry; a file
    // that is there but cannot be used is moved aside
    // ("projects.json.corrupt-<epoch s>") and logged. Otherwise every entry
    // that decodes; each one that does not is logged and left out.
    std::optional<Snapshot> load() const;
    // Pretty-printed, sorted keys, ISO-8601 dates, atomically; folders made
    // first. A file with entries that load left out is first copied aside
    // ("projects.json.partial-<epoch s>"); no save happens when that fails.
    std::expected<void, QString> save(const Snapshot &snapshot) const;

private:
    void setAside(const QString &reason) const;
    std::expected<void, QString> keepSkippedEntries() const;
    QJsonObject storedRegistry() const;

    QString m_registryURL;
};
