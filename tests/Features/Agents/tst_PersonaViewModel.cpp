/*
 * Exercises the model that holds a workspace's persona texts, each with a current and a saved
 * version. loadAll() reads the files and resets both versions, setters change only the current
 * one, and save() writes one file and makes its text the saved one. A text is dirty while the two
 * differ. Failed loads and saves are provoked with bad bytes, a folder in a file's place and a
 * missing workspace.
 */
#include "Features/Agents/Persona/PersonaViewModel.h"

#include "TestHome.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

// The four persona files of a workspace: loading, unsaved edits and saving.
class tst_PersonaViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyFolderLoadsEmptyTextsAndSavesNewFiles();
    void editsTrackTheSavedTextPerFile();
    void loadAllDiscardsEditsAndReadsInvalidUtf8AsEmpty();
    void unwritableFileStaysDirty();
};

void tst_PersonaViewModel::emptyFolderLoadsEmptyTextsAndSavesNewFiles()
{
    TestHome home;
    PersonaViewModel persona(home.path());
    persona.loadAll();
    QCOMPARE(persona.identityContent(), QString());
    // Empty text gives no parsed identity at all, while a single space gives one with default
    // fields. Check the optional before reading from it.
    QVERIFY(!persona.parsedIdentity());

    persona.setIdentityContent(" ");
    QVERIFY(persona.parsedIdentity());
    QCOMPARE(*persona.parsedIdentity(), ParsedIdentity{});

    persona.setIdentityContent("- **Name:** Orvane");
    QVERIFY(persona.identityDirty());
    // The file did not exist before, so save() has to create it.
    QVERIFY(persona.save(PersonaViewModel::FileType::Identity));
    QCOMPARE(home.readFile("IDENTITY.md"), "- **Name:** Orvane");
    QVERIFY(!persona.identityDirty());
    QCOMPARE(persona.parsedIdentity()->name, "Orvane");
}

void tst_PersonaViewModel::editsTrackTheSavedTextPerFile()
{
    TestHome home;
    home.writeFile("SOUL.md", "calm");
    home.writeFile("USER.md", "likes tea");
    PersonaViewModel persona(home.path());
    persona.loadAll();
    // The spy is attached after loadAll(), so signals from loading are not counted.
    QSignalSpy userChanged(&persona, &PersonaViewModel::userContentChanged);

    persona.setSoulContent("calm!");
    QVERIFY(persona.soulDirty());
    persona.setSoulContent("calm");
    QVERIFY(!persona.soulDirty()); // typing the old text back is clean

    persona.setUserContent("likes coffee");
    persona.setSoulContent("bold");
    // Saving is per file: the soul text reaches the disk, while the unsaved user text stays in
    // memory and stays dirty.
    QVERIFY(persona.save(PersonaViewModel::FileType::Soul));
    QCOMPARE(home.readFile("SOUL.md"), "bold");
    QVERIFY(!persona.soulDirty());
    QVERIFY(persona.userDirty());
    QCOMPARE(home.readFile("USER.md"), "likes tea");
    // The single signal comes from setUserContent(); editing and saving the soul text must not
    // announce a user change.
    QCOMPARE(userChanged.count(), 1);
}

void tst_PersonaViewModel::loadAllDiscardsEditsAndReadsInvalidUtf8AsEmpty()
{
    TestHome home;
    home.writeFile("MEMORY.md", "remember");
    // The bytes FF and FE never occur in valid UTF-8. The whole text is then read as empty, and
    // "broken" is not salvaged.
    home.writeFile("IDENTITY.md", "\xff\xfe broken");
    PersonaViewModel persona(home.path());
    persona.loadAll();
    QCOMPARE(persona.identityContent(), QString());
    persona.setMemoryContent("forgot");
    // A second load replaces the edit "forgot" with the text on disk.
    persona.loadAll();
    QCOMPARE(persona.memoryContent(), "remember");
    // The unreadable identity counts as unedited too, because its current and saved texts are both
    // empty.
    QVERIFY(!persona.memoryDirty() && !persona.identityDirty() && !persona.soulDirty() && !persona.userDirty());
}

void tst_PersonaViewModel::unwritableFileStaysDirty()
{
    TestHome home;
    QDir().mkpath(home.filePath("SOUL.md")); // a folder where the file should be
    PersonaViewModel persona(home.path());
    persona.loadAll();
    persona.setSoulContent("kept");
    // A failed save returns false and leaves both versions alone, so the user's text is kept and
    // can be saved again later.
    QVERIFY(!persona.save(PersonaViewModel::FileType::Soul));
    QVERIFY(persona.soulDirty());
    QCOMPARE(persona.soulOriginal(), QString());

    // Here the workspace folder itself is missing. save() fails instead of creating it, as the
    // last check confirms.
    PersonaViewModel gone(home.filePath("missing"));
    gone.setMemoryContent("text");
    QVERIFY(!gone.save(PersonaViewModel::FileType::Memory));
    QVERIFY(gone.memoryDirty());
    QVERIFY(!QDir(home.filePath("missing")).exists());
}

QTEST_GUILESS_MAIN(tst_PersonaViewModel)
#include "tst_PersonaViewModel.moc"
