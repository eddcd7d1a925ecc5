#pragma once

#include "Features/Agents/Persona/PersonaViewModel.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <span>

// One agent as the agents page and the agent settings edit it: its record in
// the core and the texts of its eight workspace files, each beside the text as
// last read or saved (a file has unsaved edits while the two differ).
struct SubAgentInfo
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString emoji MEMBER emoji)
    Q_PROPERTY(QString creature MEMBER creature)
    Q_PROPERTY(QString model MEMBER model)
    Q_PROPERTY(bool isDefault MEMBER isDefault)
    Q_PROPERTY(qint64 bindingsCount MEMBER bindingsCount)
    Q_PROPERTY(QStringList bindingDetails MEMBER bindingDetails)
    Q_PROPERTY(QString identitySource MEMBER identitySource)
    Q_PROPERTY(QString workspace MEMBER workspace)
    Q_PROPERTY(QString agentDir MEMBER agentDir)

public:
    // A workspace file and the two fields that hold its text.
    struct WorkspaceFile
    {
        QLatin1StringView name;
        QString SubAgentInfo::*content;
        QString SubAgentInfo::*original;
    };

    // The eight files, in the order they are read.
    static std::span<const WorkspaceFile> workspaceFiles();
    // IDENTITY.md, SOUL.md and MEMORY.md, addressed by file type; none for the user file.
    static const WorkspaceFile *corePersonaFile(PersonaViewModel::FileType file);
    // USER.md, AGENTS.md, BOOTSTRAP.md, HEARTBEAT.md and TOOLS.md, by exact name; none for any other name.
    static const WorkspaceFile *optionalPersonaFile(QStringView name);

    // Reads the eight files from `workspace` as both content and saved text.
    void loadWorkspaceFiles();
    bool isDirty(const WorkspaceFile &file) const { return this->*file.content != this->*file.original; }

    QString id;
    QString name;
    QString emoji;
    QString creature;
    QString model; // empty: the agent inherits the core's default model
    bool isDefault = false;
    qint64 bindingsCount = 0;
    QStringList bindingDetails;
    QString identitySource;
    QString workspace;
    QString agentDir;

    QString identityContent;
    QString soulContent;
    QString memoryContent;
    QString userContent;
    QString agentsContent;
    QString bootstrapContent;
    QString heartbeatContent;
    QString toolsContent;

    QString identityOriginal;
    QString soulOriginal;
    QString memoryOriginal;
    QString userOriginal;
    QString agentsOriginal;
    QString bootstrapOriginal;
    QString heartbeatOriginal;
    QString toolsOriginal;

    bool operator==(const SubAgentInfo &) const = default;
};

using SubAgentInfoList = QList<SubAgentInfo>;
