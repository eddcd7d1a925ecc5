/*
 * Loads, edits and saves four Markdown files through one shared path. slot maps a file type to its
 * text, its baseline and its change signal, so setContent, loadAll and save need no code per file.
 * The change signal also announces the dirty flag, which is why it is emitted after a save
 * although the text stays the same. The identity is not stored but parsed from the current text on
 * request.
 */
#include "PersonaViewModel.h"

#include "Features/Agents/Core/BlankTrim.h"
#include "Features/Agents/Core/WorkspaceTextFile.h"
#include "Platform/ConsoleLog.h"

#include <array>

namespace {
struct IdentityMarker
{
    QLatin1StringView marker;
    QString ParsedIdentity::*field;
};

// Sets the order in which loadAll reads the files and emits their signals.
constexpr std::array<PersonaViewModel::FileType, 4> loadOrder{
    PersonaViewModel::FileType::Identity, PersonaViewModel::FileType::Soul, PersonaViewModel::FileType::User,
    PersonaViewModel::FileType::Memory};
}

PersonaViewModel::PersonaViewModel(const QString &basePath, QObject *parent)
    : QObject(parent)
    , m_basePath(basePath)
{
}

QString PersonaViewModel::fileName(FileType file)
{
    switch (file) {
    case FileType::Identity:
        return QStringLiteral("IDENTITY.md");
    case FileType::Soul:
        return QStringLiteral("SOUL.md");
    case FileType::User:
        return QStringLiteral("USER.md");
    case FileType::Memory:
        return QStringLiteral("MEMORY.md");
    }
    Q_UNREACHABLE();
    return {};
}

// Looks at each line for one of four fixed markers and ignores the rest. "- **Name:** Scout" sets
// name to "Scout"; when a marker appears on several lines, the last one wins, even with an empty
// value.
ParsedIdentity PersonaViewModel::parseIdentity(const QString &text)
{
    static const std::array<IdentityMarker, 4> markers{{
        {QLatin1StringView("- **Name:**"), &ParsedIdentity::name},
        {QLatin1StringView("- **Creature:**"), &ParsedIdentity::creature},
        {QLatin1StringView("- **Vibe:**"), &ParsedIdentity::vibe},
        {QLatin1StringView("- **Division:**"), &ParsedIdentity::division},
    }};
    ParsedIdentity identity;
    for (QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        const QString line = trimmedOfBlanks(rawLine);
        for (const IdentityMarker &marker : markers) {
            if (!line.startsWith(marker.marker))
                continue;
            QString value = line;
            value.remove(marker.marker);
            identity.*marker.field = trimmedOfBlanks(value);
            break;
        }
    }
    return identity;
}

// The pointers lead into this object's own members, so a slot must not outlive it. A new file type
// needs a case here and in fileName, and an entry in loadOrder.
PersonaViewModel::FileSlot PersonaViewModel::slot(FileType file)
{
    switch (file) {
    case FileType::Identity:
        return {&m_identityContent, &m_identityOriginal, &PersonaViewModel::identityContentChanged};
    case FileType::Soul:
        return {&m_soulContent, &m_soulOriginal, &PersonaViewModel::soulContentChanged};
    case FileType::User:
        return {&m_userContent, &m_userOriginal, &PersonaViewModel::userContentChanged};
    case FileType::Memory:
        return {&m_memoryContent, &m_memoryOriginal, &PersonaViewModel::memoryContentChanged};
    }
    Q_UNREACHABLE();
    return {&m_identityContent, &m_identityOriginal, &PersonaViewModel::identityContentChanged};
}

void PersonaViewModel::setContent(FileType file, const QString &text)
{
    const FileSlot target = slot(file);
    // Writing back the same text, as a two-way binding does, ends here without another signal.
    if (*target.content == text)
        return;
    *target.content = text;
    Q_EMIT(this->*target.changed)();
}

void PersonaViewModel::setIdentityContent(const QString &text)
{
    setContent(FileType::Identity, text);
}

void PersonaViewModel::setSoulContent(const QString &text)
{
    setContent(FileType::Soul, text);
}

void PersonaViewModel::setUserContent(const QString &text)
{
    setContent(FileType::User, text);
}

void PersonaViewModel::setMemoryContent(const QString &text)
{
    setContent(FileType::Memory, text);
}

std::optional<ParsedIdentity> PersonaViewModel::parsedIdentity() const
{
    // Only an empty text means no identity; a text without any marker line still gives one, with
    // all fields empty.
    if (m_identityContent.isEmpty())
        return std::nullopt;
    return parseIdentity(m_identityContent);
}

QVariant PersonaViewModel::parsedIdentityValue() const
{
    const std::optional<ParsedIdentity> identity = parsedIdentity();
    // An invalid QVariant reaches QML as undefined, so a view can test for a missing identity.
    return identity ? QVariant::fromValue(*identity) : QVariant();
}

void PersonaViewModel::loadAll()
{
    // All four texts are read before any member changes, so the baselines and contents are then
    // replaced without file access in between.
    std::array<QString, loadOrder.size()> texts;
    for (std::size_t index = 0; index < loadOrder.size(); ++index)
        texts[index] = WorkspaceTextFile::read(m_basePath, fileName(loadOrder[index]));
    // Baselines first, so every change signal already sees a clean file.
    for (std::size_t index = 0; index < loadOrder.size(); ++index)
        *slot(loadOrder[index]).original = texts[index];
    for (std::size_t index = 0; index < loadOrder.size(); ++index) {
        const FileSlot target = slot(loadOrder[index]);
        *target.content = texts[index];
        // Emitted even if the text is the same as before, since the new baseline alone can change
        // the dirty flag.
        Q_EMIT(this->*target.changed)();
    }
}

bool PersonaViewModel::save(FileType file)
{
    const FileSlot target = slot(file);
    const auto written = WorkspaceTextFile::write(m_basePath, fileName(file), *target.content);
    // Returning before the baseline is touched keeps the file dirty, so the save can be tried
    // again.
    if (!written) {
        ConsoleLog("Persona").warning(QStringLiteral("save failed: ") + written.error());
        return false;
    }
    *target.original = *target.content;
    Q_EMIT(this->*target.changed)();
    return true;
}
