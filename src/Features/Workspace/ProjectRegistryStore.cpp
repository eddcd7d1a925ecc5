#include "Features/Workspace/ProjectRegistryStore.h"

#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/IsoDateText.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const char *const statusNames[] = {"notStarted", "ready", "unavailable"};

QJsonObject encode(const ProjectRecord &project)
{
    QJsonObject object{{QStringLiteral("id"), project.id},
                       {QStringLiteral("displayName"), project.displayName},
                       {QStringLiteral("rootPath"), project.rootPath},
                       {QStringLiteral("createdAt"), IsoDateText::seconds(project.createdAt)},
                       {QStringLiteral("lastOpenedAt"), IsoDateText::seconds(project.lastOpenedAt)},
                       {QStringLiteral("indexVersion"), project.indexVersion},
                       {QStringLiteral("indexStatus"), QLatin1String(statusNames[int(project.indexStatus)])}};
    if (project.lastIndexedAt)
        object.insert(QStringLiteral("lastIndexedAt"), IsoDateText::seconds(*project.lastIndexedAt));
    return object;
}

QJsonObject encode(const AgentProjectBinding &binding)
{
    return {{QStringLiteral("agentId"), binding.agentId},
            {QStringLiteral("projectId"), binding.projectId},
            {QStringLiteral("isCollapsed"), binding.isCollapsed},
            {QStringLiteral("sortOrder"), binding.sortOrder},
            {QStringLiteral("lastOpenedAt"), IsoDateText::seconds(binding.lastOpenedAt)}};
}

std::optional<QDateTime> date(const QJsonValue &value)
{
    QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toUTC();
}

std::optional<ProjectRecord> decodeProject(const QJsonObject &object)
{
    const auto createdAt = date(object.value(QLatin1String("createdAt")));
    const auto lastOpenedAt = date(object.value(QLatin1String("lastOpenedAt")));
    if (!object.value(QLatin1String("id")).isString() || !object.value(QLatin1String("rootPath")).isString()
        || !createdAt || !lastOpenedAt)
        return std::nullopt;
    ProjectRecord project;
    project.id = object.value(QLatin1String("id")).toString();
    project.displayName = object.value(QLatin1String("displayName")).toString();
    project.rootPath = object.value(QLatin1String("rootPath")).toString();
    project.createdAt = *createdAt;
    project.lastOpenedAt = *lastOpenedAt;
    if (object.contains(QLatin1String("lastIndexedAt")))
        project.lastIndexedAt = date(object.value(QLatin1String("lastIndexedAt")));
    project.indexVersion = object.value(QLatin1String("indexVersion")).toInt(1);
    const QString status = object.value(QLatin1String("indexStatus")).toString();
    for (int i = 0; i < 3; ++i) {
        if (status == QLatin1String(statusNames[i]))
            project.indexStatus = ProjectIndexStatus(i);
    }
    return project;
}

std::optional<AgentProjectBinding> decodeBinding(const QJsonObject &object)
{
    const auto lastOpenedAt = date(object.value(QLatin1String("lastOpenedAt")));
    if (!object.value(QLatin1String("agentId")).isString() || !object.value(QLatin1String("projectId")).isString()
        || !lastOpenedAt)
        return std::nullopt;
    return AgentProjectBinding{object.value(QLatin1String("agentId")).toString(),
                               object.value(QLatin1String("projectId")).toString(),
                               object.value(QLatin1String("isCollapsed")).toBool(),
                               object.value(QLatin1String("sortOrder")).toInt(), *lastOpenedAt};
}

} // namespace

ProjectRegistryStore::ProjectRegistryStore()
    : ProjectRegistryStore(HomeDirectory::filePath(QStringLiteral(".local/share/Quorvax/ProjectRegistry/projects.json")))
{
}

ProjectRegistryStore::ProjectRegistryStore(QString registryURL)
    : m_registryURL(std::move(registryURL))
{
}

std::optional<ProjectRegistryStore::Snapshot> ProjectRegistryStore::load() const
{
    const AtomicJsonFile::ReadResult read = AtomicJsonFile::read(m_registryURL);
    if (!read.ok() || !read.document.isObject())
        return std::nullopt;
    Snapshot snapshot;
    for (const QJsonValue &entry : read.object().value(QLatin1String("projects")).toArray()) {
        const auto project = decodeProject(entry.toObject());
        if (!project)
            return std::nullopt;
        snapshot.projects.append(*project);
    }
    for (const QJsonValue &entry : read.object().value(QLatin1String("bindings")).toArray()) {
        const auto binding = decodeBinding(entry.toObject());
        if (!binding)
            return std::nullopt;
        snapshot.bindings.append(*binding);
    }
    return snapshot;
}

std::expected<void, QString> ProjectRegistryStore::save(const Snapshot &snapshot) const
{
    QJsonArray projects;
    for (const ProjectRecord &project : snapshot.projects)
        projects.append(encode(project));
    QJsonArray bindings;
    for (const AgentProjectBinding &binding : snapshot.bindings)
        bindings.append(encode(binding));
    return AtomicJsonFile::write(m_registryURL,
                                 QJsonObject{{QStringLiteral("projects"), projects}, {QStringLiteral("bindings"), bindings}});
}
