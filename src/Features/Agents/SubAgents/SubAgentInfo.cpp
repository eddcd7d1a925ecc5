/*
 * Keeps one table that ties each workspace file name to the content and original members of
 * SubAgentInfo. Loading walks the whole table, while the two lookups return pointers into it for a
 * caller to apply to an agent. The table is static, so those pointers and the span stay valid
 * after the call.
 */
#include "SubAgentInfo.h"

#include "Features/Agents/Core/WorkspaceTextFile.h"

#include <array>

namespace {
using File = SubAgentInfo::WorkspaceFile;

// The order is relied on: corePersonaFile uses positions 0 to 2 directly, and the optional files
// start at firstOptionalFile.
const std::array<File, 8> &files()
{
    static const std::array<File, 8> table{{
        {QLatin1StringView("IDENTITY.md"), &SubAgentInfo::identityContent, &SubAgentInfo::identityOriginal},
        {QLatin1StringView("SOUL.md"), &SubAgentInfo::soulContent, &SubAgentInfo::soulOriginal},
        {QLatin1StringView("MEMORY.md"), &SubAgentInfo::memoryContent, &SubAgentInfo::memoryOriginal},
        {QLatin1StringView("USER.md"), &SubAgentInfo::userContent, &SubAgentInfo::userOriginal},
        {QLatin1StringView("AGENTS.md"), &SubAgentInfo::agentsContent, &SubAgentInfo::agentsOriginal},
        {QLatin1StringView("BOOTSTRAP.md"), &SubAgentInfo::bootstrapContent, &SubAgentInfo::bootstrapOriginal},
        {QLatin1StringView("HEARTBEAT.md"), &SubAgentInfo::heartbeatContent, &SubAgentInfo::heartbeatOriginal},
        {QLatin1StringView("TOOLS.md"), &SubAgentInfo::toolsContent, &SubAgentInfo::toolsOriginal},
    }};
    return table;
}

constexpr std::size_t firstOptionalFile = 3;
}

std::span<const File> SubAgentInfo::workspaceFiles()
{
    return files();
}

const File *SubAgentInfo::corePersonaFile(PersonaViewModel::FileType file)
{
    switch (file) {
    case PersonaViewModel::FileType::Identity:
        return &files()[0];
    case PersonaViewModel::FileType::Soul:
        return &files()[1];
    case PersonaViewModel::FileType::Memory:
        return &files()[2];
    case PersonaViewModel::FileType::User:
        return nullptr;
    }
    return nullptr;
}

// Starts at USER.md, so asking for "SOUL.md" gives null although the table holds it.
const File *SubAgentInfo::optionalPersonaFile(QStringView name)
{
    for (std::size_t index = firstOptionalFile; index < files().size(); ++index) {
        if (files()[index].name == name)
            return &files()[index];
    }
    return nullptr;
}

// Needs workspace to be set first, and overwrites unsaved edits, since both members receive the
// text just read.
void SubAgentInfo::loadWorkspaceFiles()
{
    for (const File &file : files()) {
        const QString text = WorkspaceTextFile::read(workspace, file.name);
        this->*file.content = text;
        this->*file.original = text;
    }
}
