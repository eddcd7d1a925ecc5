/*
 * Changes one agent's entry in the core's JSON configuration. Both patch functions read the whole
 * file, check the shape of the agent list, edit a copy of the entry and hand everything to
 * writeRoot, which backs up the old file and writes the new one. Since the full root object is
 * carried through, settings outside the entry are kept. Nothing is cached between calls, so each
 * patch starts from what is on disk.
 */
#include "SubAgentsViewModel.h"

#include "Features/Agents/SubAgents/SubAgentsLog.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {
// A file that can't be opened, doesn't parse or has something other than an object at its top
// gives nullopt, and the callers then stop before writing.
std::optional<QJsonObject> readRoot(const QString &configPath)
{
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// An empty array passes, so a first agent can be added to it. One element of another type fails
// the whole list, because toObject would read it as an empty object.
bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isObject(); });
}

// An id that isn't a string is passed over, and the first match wins. The result is -1 when there
// is none.
qsizetype indexOfAgent(const QJsonArray &list, const QString &agentId)
{
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QJsonValue id = list.at(index).toObject().value(QLatin1StringView("id"));
        if (id.isString() && id.toString() == agentId)
            return index;
    }
    return -1;
}

// The backup holds keys like the file itself, so it is owner-only too.
void backUp(const QString &configPath)
{
    const QString backupPath = configPath + QStringLiteral(".bak");
    // QFile::copy doesn't overwrite, so the previous backup has to go first or it would stay in
    // place of the newer one.
    QFile::remove(backupPath);
    if (QFile::copy(configPath, backupPath))
        QFile::setPermissions(backupPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Takes the objects by value because the list must be put back at each level: list into agents,
// agents into root.
SubAgentsViewModel::ConfigWrite writeRoot(const QString &configPath, QJsonObject root, QJsonObject agents,
                                          const QJsonArray &list)
{
    agents.insert(QStringLiteral("list"), list);
    root.insert(QStringLiteral("agents"), agents);
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // Must come before the write, while the file still has its old content.
    backUp(configPath);
    return AtomicJsonFile::writeBytes(configPath, bytes, AtomicJsonFile::Mode::OwnerOnly);
}

SubAgentsViewModel::ConfigWrite unreadable(const char *operation, const QString &configPath)
{
    subAgentsConsole().warning(QStringLiteral("%1: failed to read config").arg(QLatin1StringView(operation)));
    return std::unexpected(QStringLiteral("Could not read the agent list of %1").arg(configPath));
}
}

QString SubAgentsViewModel::configPath()
{
    return HomeDirectory::orvaneFilePath(QStringLiteral("orvane.json"));
}

SubAgentsViewModel::ConfigWrite SubAgentsViewModel::patchAgentModel(const QString &configPath, const QString &agentId,
                                                                    const QString &model)
{
    const std::optional<QJsonObject> root = readRoot(configPath);
    const QJsonValue agentsValue = root ? root->value(QLatin1StringView("agents")) : QJsonValue();
    // A file that couldn't be read gives null and then an empty object here, so the lookups do no
    // harm before the root is tested below.
    const QJsonValue listValue = agentsValue.toObject().value(QLatin1StringView("list"));
    // A present "agents" or "list" of another type keeps its entries: the file is left alone.
    if (!root || (!agentsValue.isUndefined() && !agentsValue.isObject())
        || (!listValue.isUndefined() && !isArrayOfObjects(listValue)))
        return unreadable("patchAgentModel", configPath);

    // A missing list becomes an empty array. With a root of {}, the agent "writer" and the model
    // "m1", the file ends up with agents.list holding one entry with that id and model.
    QJsonArray list = listValue.toArray();
    const qsizetype index = indexOfAgent(list, agentId);
    if (index >= 0) {
        // Qt's JSON objects are values: this is a copy, and the change takes effect only through
        // the replace below.
        QJsonObject entry = list.at(index).toObject();
        // Without the key the agent inherits the default model, so an empty choice removes it
        // instead of storing an empty string.
        if (model.isEmpty())
            entry.remove(QStringLiteral("model"));
        else
            entry.insert(QStringLiteral("model"), model);
        list.replace(index, entry);
    } else if (model.isEmpty()) {
        subAgentsConsole().info(QStringLiteral("patchAgentModel: agent %1 not in list and model is empty — nothing to do (already inheriting)")
                .arg(agentId));
        // Counts as success without touching the file or its backup.
        return {};
    } else {
        list.append(QJsonObject{{QStringLiteral("id"), agentId}, {QStringLiteral("model"), model}});
        subAgentsConsole().info(QStringLiteral("patchAgentModel: agent %1 added to list with model %2").arg(agentId, model));
    }

    const ConfigWrite written = writeRoot(configPath, *root, agentsValue.toObject(), list);
    if (!written) {
        subAgentsConsole().warning(QStringLiteral("patchAgentModel: write failed: ") + written.error());
        return written;
    }
    subAgentsConsole().info(QStringLiteral("patchAgentModel: wrote model for %1 -> %2")
            .arg(agentId, model.isEmpty() ? QStringLiteral("(default)") : model));
    return {};
}

SubAgentsViewModel::ConfigWrite SubAgentsViewModel::patchAgentIdentity(const QString &configPath, const QString &agentId,
                                                                       const QString &name)
{
    const std::optional<QJsonObject> root = readRoot(configPath);
    const QJsonValue agentsValue = root ? root->value(QLatin1StringView("agents")) : QJsonValue();
    const QJsonValue listValue = agentsValue.toObject().value(QLatin1StringView("list"));
    // Stricter than patchAgentModel: a missing list is refused too, as there would be no entry to
    // name.
    if (!root || !agentsValue.isObject() || !isArrayOfObjects(listValue))
        return unreadable("patchAgentIdentity", configPath);

    QJsonArray list = listValue.toArray();
    const qsizetype index = indexOfAgent(list, agentId);
    // An unknown agent is an error here and is not appended; the entry has to exist already.
    if (index < 0) {
        subAgentsConsole().warning(QStringLiteral("patchAgentIdentity: agent %1 not found in list").arg(agentId));
        return std::unexpected(QStringLiteral("Agent %1 is not in the agent list").arg(agentId));
    }
    QJsonObject entry = list.at(index).toObject();
    // The identity object is replaced as a whole, while the entry's other keys stay.
    entry.insert(QStringLiteral("identity"), QJsonObject{{QStringLiteral("name"), name}});
    list.replace(index, entry);

    const ConfigWrite written = writeRoot(configPath, *root, agentsValue.toObject(), list);
    if (!written) {
        subAgentsConsole().warning(QStringLiteral("patchAgentIdentity: write failed: ") + written.error());
        return written;
    }
    subAgentsConsole().info(QStringLiteral("patchAgentIdentity: wrote identity for %1 -> %2").arg(agentId, name));
    return {};
}
