/*
 * Sets up a persona workspace with a seeded IDENTITY.md and reads its files back as text, so view
 * tests can check what was saved.
 */
#include "PersonaFixture.h"

#include "Platform/HomeDirectory.h"

#include <QDir>
#include <QFile>
#include <QUuid>

// The random folder name keeps fixtures in the same home apart.
PersonaFixture::PersonaFixture(QObject *parent)
    : QObject(parent)
    , m_workspace(HomeDirectory::filePath(QStringLiteral("persona-") + QUuid::createUuid().toString(QUuid::WithoutBraces)))
    , m_viewModel(new PersonaViewModel(m_workspace, this))
{
    QDir().mkpath(m_workspace);
    QFile identity(QDir(m_workspace).filePath(QStringLiteral("IDENTITY.md")));
    if (identity.open(QIODevice::WriteOnly))
        identity.write("- **Name:** Nova\n- **Emoji:** 🦊\n");
}

void PersonaFixture::setUnwritableSoul(bool unwritable)
{
    m_unwritableSoul = unwritable;
    if (unwritable)
        QDir().mkpath(QDir(m_workspace).filePath(QStringLiteral("SOUL.md")));
}

// A file that cannot be opened gives a null string, not an error.
QString PersonaFixture::fileText(const QString &fileName) const
{
    QFile file(QDir(m_workspace).filePath(fileName));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
