/*
 * Checks how a catalog folder becomes a list of skills, how a skill's content is condensed into a
 * revision, and how repository input and shell commands are built. Most tests write a small
 * catalog into a temporary folder, read it back and compare the fields; the first reads the
 * shipped one. An item draws on its SKILL.md, the shared marketplace.json and the images in its
 * folder, with fallbacks when one of them gives nothing. The tests share no members, so none
 * relies on another having run.
 */
#include "SkillFixtures.h"
#include "TestHome.h"

#include "Features/Skills/Models/SkillNameIndex.h"
#include "Features/Skills/Services/SkillCatalogRepository.h"
#include "Features/Skills/Services/SkillCatalogService.h"
#include "Features/Skills/Services/SkillContentRevision.h"
#include "Features/Skills/Services/SkillIconLocator.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace SkillFixtures;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QString iconName(const SkillCatalogItem &item)
{
    return item.iconURL ? QFileInfo(item.iconURL->toLocalFile()).fileName() : u"-"_s;
}

// name|displayName|recommended|tags|order|relativePath|icon file name
QStringList describe(const QList<SkillCatalogItem> &items)
{
    QStringList lines;
    for (const SkillCatalogItem &item : items) {
        lines.append(QStringList{item.name, item.displayName, item.isRecommended ? u"recommended"_s : u"-"_s,
                                 item.tags.join(u','), QString::number(item.sortOrder), item.relativePath, iconName(item)}
                         .join(u'|'));
    }
    return lines;
}

// Reads a catalog that must hold exactly one skill. A failed read or another count gives a default
// item, so the caller's comparison of the name fails instead of first() running on an empty list.
SkillCatalogItem onlyItem(const QString &root)
{
    const auto items = SkillCatalogService::readCatalog(root);
    if (!items || items->size() != 1)
        return {};
    return items->first();
}

} // namespace

// Reading the skill catalog folder, its revisions and the commands built from it.
class tst_SkillCatalogService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Skills with an order come first, 1 to 3. The other two share 1000000, the value for a skill
    // without one, and so fall back to their names: diagram-sketch before quick-start. The
    // meeting-notes line shows that a name can differ from its folder, here meeting-notes-kit.
    void shippedCatalogReadsInDisplayOrder()
    {
        const auto items = SkillCatalogService::readCatalog(shippedCatalog());
        QVERIFY(items.has_value());
        QCOMPARE(describe(*items),
                 (QStringList{u"web-research|Web Research|recommended|Research,Web|1|skills/web-research|logo.png"_s,
                              u"pdf-tools|Pdf Tools|recommended|Documents,PDF|2|skills/pdf-tools|pdf.svg"_s,
                              u"meeting-notes|Meeting Notes|-|Writing,Meetings|3|skills/meeting-notes-kit|-"_s,
                              u"diagram-sketch|Diagram Sketch|-|Design|1000000|skills/diagram-sketch|diagram-small.svg"_s,
                              u"quick-start|Quick Start|-||1000000|skills/quick-start|-"_s}));
        const SkillCatalogItem &notes = items->at(2);
        QCOMPARE(notes.id, notes.name);
        QCOMPARE(notes.description,
                 u"Turn a meeting transcript into notes: decisions, open questions and who does what by when."_s);
        QVERIFY(notes.documentationMarkdown.startsWith(u"# Meeting Notes\n\nGive the skill"_s));
        QVERIFY(!notes.documentationMarkdown.contains(u'\r'));
        QCOMPARE(items->at(4).description,
                 u"Explains what skills are, how an agent uses them, and how to write a first skill of your own."_s);
        QCOMPARE(items->at(0).description, u"Search the web, read the pages that matter and answer with sources."_s);
    }

    // Each row pairs a document with the three fields read from it. The folder is my-skill
    // throughout, so that name in a row means the document gave none.
    void documentFields_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("documentation");
        QTest::newRow("no front matter") << QByteArray("# Title\n\nDoes things.\nMore.\n") << u"my-skill"_s
                                         << u"Does things."_s << u"# Title\n\nDoes things.\nMore."_s;
        // Key and value split at the first colon, so the second one stays in the description. The
        // quotes around the name are removed.
        QTest::newRow("quoted name, colon in description")
            << QByteArray("---\nname: \"quoted-name\"\ndescription: Use: carefully\n---\nBody\n") << u"quoted-name"_s
            << u"Use: carefully"_s << u"Body"_s;
        // Values that are blank once unquoted count as missing. The search for a description skips
        // the fence line but not what stands inside the fence, so code is found before First line.
        QTest::newRow("blank name and description fall back")
            << QByteArray("---\nname:  \ndescription: ''\n---\n```\ncode\n```\n## Head\nFirst line\n") << u"my-skill"_s
            << u"code"_s << u"```\ncode\n```\n## Head\nFirst line"_s;
        // The name is still read, but without a closing line nothing is cut from the text, so the
        // opening --- becomes the description.
        QTest::newRow("front matter never closed")
            << QByteArray("---\nname: open\nnote: text\n") << u"open"_s << u"---"_s << u"---\nname: open\nnote: text"_s;
        QTest::newRow("CR LF reads like LF")
            << QByteArray("---\r\nname: crlf\r\ndescription: Same\r\n---\r\nBody line\r\n") << u"crlf"_s << u"Same"_s
            << u"Body line"_s;
        QTest::newRow("empty front matter is not stripped")
            << QByteArray("---\n---\nText\n") << u"my-skill"_s << u"---"_s << u"---\n---\nText"_s;
        QTest::newRow("only front matter: documentation is the description")
            << QByteArray("---\ndescription: Short\n---\n") << u"my-skill"_s << u"Short"_s << u"Short"_s;
    }

    void documentFields()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, description);
        QFETCH(QString, documentation);
        QTemporaryDir dir;
        writeSkill(dir.path(), u"my-skill"_s, document);
        const SkillCatalogItem item = onlyItem(dir.path());
        QFETCH(QString, name);
        QCOMPARE(item.name, name);
        QCOMPARE(item.description, description);
        QCOMPARE(item.documentationMarkdown, documentation);
    }

    // marketplace.json is taken in full or ignored. One bad entry or one field of the wrong type
    // drops the good entries too, and the skill then gets the defaults: not recommended, order
    // 1000000, no tags. A null version, recommended or order is no error.
    void marketplaceCountsWholeOrNotAtAll_data()
    {
        QTest::addColumn<QByteArray>("marketplace");
        QTest::addColumn<bool>("recommended");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("tags");
        // Ids are trimmed and compared without case. Tags are trimmed, blank ones dropped and
        // repeats that differ only in case removed, so the four tags become PDF and Docs.
        QTest::newRow("entry by trimmed, case-blind id")
            << QByteArray(R"({"version": 1, "skills": [{"id": " My-Skill ", "recommended": true, "order": 4,
                             "tags": [" PDF ", "pdf", "", "Docs"]}]})")
            << true << 4 << QStringList{u"PDF"_s, u"Docs"_s};
        // The first match counts alone: order is 2, and the second entry's recommendation is not
        // merged in.
        QTest::newRow("first of two ids that differ in case")
            << QByteArray(R"({"skills": [{"id": "MY-SKILL", "order": 2}, {"id": "my-skill", "order": 1, "recommended": true}]})")
            << false << 2 << QStringList();
        QTest::newRow("entry by folder name") << QByteArray(R"({"skills": [{"id": "folder-name", "order": 7}]})") << false
                                              << 7 << QStringList();
        QTest::newRow("nulls read as absent")
            << QByteArray(R"({"version": null, "skills": [{"id": "my-skill", "recommended": null, "order": null}]})")
            << false << 1000000 << QStringList();
        QTest::newRow("one entry without id voids the file")
            << QByteArray(R"({"skills": [{"id": "my-skill", "recommended": true, "order": 1}, {"order": 2}]})") << false
            << 1000000 << QStringList();
        QTest::newRow("version of the wrong type voids the file")
            << QByteArray(R"({"version": "1", "skills": [{"id": "my-skill", "recommended": true}]})") << false << 1000000
            << QStringList();
        QTest::newRow("fractional order voids the file")
            << QByteArray(R"({"skills": [{"id": "my-skill", "recommended": true, "order": 1.5}]})") << false << 1000000
            << QStringList();
        QTest::newRow("not JSON") << QByteArray("{") << false << 1000000 << QStringList();
    }

    void marketplaceCountsWholeOrNotAtAll()
    {
        QFETCH(QByteArray, marketplace);
        QTemporaryDir dir;
        write(dir.filePath(u"marketplace.json"_s), marketplace);
        // Name and folder differ, so rows can address the skill by either. The name check below
        // holds for the broken files too: a bad marketplace.json costs a skill its extras, not its
        // place in the catalog.
        writeSkill(dir.path(), u"folder-name"_s, "---\nname: my-skill\n---\n");
        const SkillCatalogItem item = onlyItem(dir.path());
        QCOMPARE(item.name, u"my-skill"_s);
        QFETCH(bool, recommended);
        QCOMPARE(item.isRecommended, recommended);
        QFETCH(int, order);
        QCOMPARE(item.sortOrder, order);
        QFETCH(QStringList, tags);
        QCOMPARE(item.tags, tags);
    }

    // Orders 1 and 2 come first, and the rest follow by name without case; a case-sensitive sort
    // would put Beta before alpha. Two skills are called zed, and the one in twin-b precedes the
    // one in zed.
    void ordersThenNamesIgnoringCase()
    {
        QTemporaryDir dir;
        write(dir.filePath(u"marketplace.json"_s), R"({"skills": [{"id": "two", "order": 2}, {"id": "one", "order": 1}]})");
        for (const QString &name : {u"two"_s, u"one"_s, u"Beta"_s, u"alpha"_s, u"zed"_s})
            writeSkill(dir.path(), name, "x");
        writeSkill(dir.path(), u"twin-b"_s, "---\nname: zed\n---\n");
        const auto items = SkillCatalogService::readCatalog(dir.path());
        QVERIFY(items.has_value());
        QStringList order;
        for (const SkillCatalogItem &item : *items)
            order.append(item.relativePath);
        QCOMPARE(order, (QStringList{u"skills/one"_s, u"skills/two"_s, u"skills/alpha"_s, u"skills/Beta"_s,
                                     u"skills/twin-b"_s, u"skills/zed"_s}));
        // The six skills have five names between them. The index keeps the first in display order,
        // so zed leads to twin-b, and a change in the sort could change which skill wins.
        const auto byName = SkillNameIndex::firstByName(*items, [](const SkillCatalogItem &item) { return item.name; });
        QCOMPARE(byName.size(), 5);
        QCOMPARE(byName.value(u"zed"_s).relativePath, u"skills/twin-b"_s);
    }

    // Two cases are kept apart. Something that is no skill is skipped without an error, while a
    // skill whose document can't be read fails the whole catalog.
    void foldersThatAreNoSkillsAndUnreadableDocuments()
    {
        QTemporaryDir dir;
        QVERIFY(SkillCatalogService::readCatalog(dir.path())->isEmpty()); // no skills folder
        // None of these four counts: a hidden folder, a folder without SKILL.md, a plain file, and
        // a link to a real skill folder kept elsewhere.
        writeSkill(dir.path(), u".hidden"_s, "x");
        write(dir.filePath(u"skills/no-document/README.md"_s), "x");
        write(dir.filePath(u"skills/plain-file"_s), "x");
        writeSkill(dir.filePath(u"elsewhere"_s), u"linked"_s, "x");
        QFile::link(dir.filePath(u"elsewhere/skills/linked"_s), dir.filePath(u"skills/linked"_s));
        QVERIFY(SkillCatalogService::readCatalog(dir.path())->isEmpty());

        writeSkill(dir.path(), u"good"_s, "fine");
        // The byte 0xE9 followed by a space is not valid UTF-8. The good skill beside it is not
        // returned either, and the error names the file at fault.
        writeSkill(dir.path(), u"latin1"_s, "caf\xe9 au lait");
        const auto result = QCoro::waitFor(SkillCatalogService::parseCatalog(dir.path()));
        QVERIFY(!result.has_value());
        QVERIFY(result.error().localizedDescription().contains(u"latin1/SKILL.md"_s));
    }

    // Without a usable front matter icon the assets folder is searched, subfolders included. The
    // rows set candidates against each other: icon.png beats other.png, logo.png beats icon.svg,
    // small-x.SVG beats x.svg, and jpeg beats webp.
    void iconChoice_data()
    {
        QTest::addColumn<QByteArray>("frontmatter");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("icon");
        QTest::newRow("png ranks before icon.svg") << QByteArray() << QStringList{u"assets/icon.svg"_s, u"assets/logo.png"_s}
                                                   << u"logo.png"_s;
        QTest::newRow("icon.png before other png") << QByteArray() << QStringList{u"assets/other.png"_s, u"assets/icon.png"_s}
                                                   << u"icon.png"_s;
        QTest::newRow("svg ranks, deep and upper-case")
            << QByteArray() << QStringList{u"assets/x.svg"_s, u"assets/deep/small-x.SVG"_s, u"assets/a.txt"_s}
            << u"small-x.SVG"_s;
        QTest::newRow("jpeg before webp") << QByteArray() << QStringList{u"assets/b.webp"_s, u"assets/a.jpeg"_s}
                                          << u"a.jpeg"_s;
        QTest::newRow("hidden assets are skipped") << QByteArray() << QStringList{u"assets/.icon.png"_s, u"assets/.h/a.png"_s}
                                                   << u"-"_s;
        QTest::newRow("front matter icon wins") << QByteArray("icon: ' pics/me.webp '\n")
                                                << QStringList{u"pics/me.webp"_s, u"assets/icon.png"_s} << u"me.webp"_s;
        QTest::newRow("remote icon, then image") << QByteArray("icon: https://x.invalid/i.png\nimage: i.jpg\n")
                                                 << QStringList{u"i.jpg"_s} << u"i.jpg"_s;
        QTest::newRow("missing logo falls back to assets") << QByteArray("logo: nope.png\n")
                                                           << QStringList{u"assets/a.webp"_s} << u"a.webp"_s;
        QTest::newRow("a path out of the folder is ignored") << QByteArray("icon: ../outside.png\n") << QStringList()
                                                             << u"-"_s;
        QTest::newRow("an absolute path is ignored") << QByteArray("icon: %OUTSIDE%\n") << QStringList() << u"-"_s;
        // A leading @ asks for a link to the outside file instead of a file of its own. Both the
        // front matter path and the assets search must turn such a link down.
        QTest::newRow("a link out of the folder is ignored")
            << QByteArray("icon: link.png\n") << QStringList{u"@link.png"_s, u"@assets/link.png"_s} << u"-"_s;
    }

    void iconChoice()
    {
        QFETCH(QByteArray, frontmatter);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        // The outside image exists, so a row that expects no icon passes because of the folder
        // limit and not because a file is missing.
        const QString outside = dir.filePath(u"skills/outside.png"_s);
        write(outside, "png");
        const QString folder = dir.filePath(u"skills/iconic"_s);
        writeSkill(dir.path(), u"iconic"_s, "---\n" + frontmatter.replace("%OUTSIDE%", outside.toUtf8()) + "---\n");
        for (const QString &file : files) {
            if (file.startsWith(u'@')) {
                QDir().mkpath(QFileInfo(folder + u'/' + file.mid(1)).absolutePath());
                QVERIFY(QFile::link(outside, folder + u'/' + file.mid(1)));
            } else {
                write(folder + u'/' + file, "image");
            }
        }
        // onlyItem() is not used here: its default item could pass for a skill without an icon and
        // hide a failed read.
        const auto items = SkillCatalogService::readCatalog(dir.path());
        QVERIFY(items.has_value());
        QCOMPARE(items->size(), 1);
        QFETCH(QString, icon);
        QCOMPARE(iconName(items->first()), icon);
    }

    // Both trees hold the same visible files under different roots. The digest must not depend on
    // the root or on hidden entries, whether a file at the top, a whole folder or one deeper down.
    void contentDigestFollowsTheVisibleFiles()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(u"a"_s);
        const QString b = dir.filePath(u"elsewhere/b"_s);
        for (const QString &root : {a, b}) {
            write(root + u"/a.txt"_s, "x");
            write(root + u"/sub/b.md"_s, "hi");
        }
        write(b + u"/.DS_Store"_s, "noise");
        write(b + u"/.git/HEAD"_s, "ref: refs/heads/main");
        write(b + u"/sub/.cache/x"_s, "noise");
        const auto digest = SkillContentRevision::digest(a);
        // The literal pins the digest itself, so a change in how it is computed shows up even when
        // both trees still agree.
        QCOMPARE(digest, std::optional<QString>(u"14a418e4498216a3d44024f95030f7b4312c188b18cd64161aa3ee305f008789"_s));
        QCOMPARE(SkillContentRevision::digest(b), digest);

        write(b + u"/sub/b.md"_s, "hI");
        QVERIFY(SkillContentRevision::digest(b) != digest);

        // Hidden files and empty folders give nothing to hash. The result is then no revision, the
        // same as for a missing folder, not the digest of empty input.
        const QString hiddenOnly = dir.filePath(u"hidden-only"_s);
        write(hiddenOnly + u"/.only"_s, "x");
        QDir().mkpath(hiddenOnly + u"/empty/deeper"_s);
        QCOMPARE(SkillContentRevision::digest(hiddenOnly), std::optional<QString>());
        QCOMPARE(SkillContentRevision::digest(dir.filePath(u"missing"_s)), std::optional<QString>());
    }

    // readSkillRevision() and skillRevision() must agree with the plain digest, and after the edit
    // skillRevision() must follow it. The second text is longer, 7 bytes after 5, so the file's
    // size tells the change even if both writes share a timestamp.
    void skillRevisionIsCachedUntilTheFolderChanges()
    {
        QTemporaryDir dir;
        writeSkill(dir.path(), u"one"_s, "first");
        const SkillCatalogItem item = onlyItem(dir.path());
        const auto first = SkillCatalogService::readSkillRevision(item, dir.path());
        QCOMPARE(first, SkillContentRevision::digest(dir.filePath(u"skills/one"_s)));
        QCOMPARE(QCoro::waitFor(SkillCatalogService::skillRevision(item, dir.path())), first);
        write(dir.filePath(u"skills/one/SKILL.md"_s), "second!");
        const auto second = QCoro::waitFor(SkillCatalogService::skillRevision(item, dir.path()));
        QVERIFY(second && second != first);
        QCOMPARE(second, SkillContentRevision::digest(dir.filePath(u"skills/one"_s)));
    }

    // Two parts, after trimming and with empty ones dropped, mean owner and name on GitHub; a/b/c
    // and a single word stay as typed. /srv/skills also has two parts but is an absolute path, so
    // it stays too. A leading ~/ becomes the home folder. Text that starts with - after trimming
    // is refused, because a command given it as an argument could read it as an option.
    void normalizedRepositoryURL_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("address");
        QTest::newRow("owner/name with spaces") << u"  someone/tools \n"_s
                                                << std::optional<QString>(u"https://github.com/someone/tools"_s);
        QTest::newRow("doubled slashes") << u"someone//tools/"_s
                                         << std::optional<QString>(u"https://github.com/someone/tools"_s);
        QTest::newRow("address") << u" https://git.example/a/b/c.git "_s
                                 << std::optional<QString>(u"https://git.example/a/b/c.git"_s);
        QTest::newRow("scp-like") << u"git@example.org:team/skills.git"_s
                                  << std::optional<QString>(u"git@example.org:team/skills.git"_s);
        QTest::newRow("one word") << u" skills "_s << std::optional<QString>(u"skills"_s);
        QTest::newRow("owner/repo/subdir") << u"a/b/c"_s << std::optional<QString>(u"a/b/c"_s);
        QTest::newRow("absolute folder") << u"/srv/skills"_s << std::optional<QString>(u"/srv/skills"_s);
        QTest::newRow("relative folder") << u"./my/skills"_s << std::optional<QString>(u"./my/skills"_s);
        QTest::newRow("home folder") << u"~/my/skills"_s << std::optional<QString>(HomeDirectory::filePath(u"my/skills"_s));
        QTest::newRow("an option") << u"--upload-pack=touch /tmp/x"_s << std::optional<QString>();
        QTest::newRow("an option with ://") << u" -u://x"_s << std::optional<QString>();
    }

    void normalizedRepositoryURL()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, address);
        const auto result = SkillCatalogService::normalizedRepositoryURL(typed);
        QCOMPARE(result ? std::optional<QString>(*result) : std::nullopt, address);
        if (!result) {
            QCOMPARE(result.error().kind, SkillCatalogServiceError::Kind::UnsupportedRepository);
            QCOMPARE(result.error().localizedDescription(), u"A repository cannot start with “-”."_s);
        }
    }

    void blankRepositoryIsRequired()
    {
        const auto result = SkillCatalogService::normalizedRepositoryURL(u" \n\t"_s);
        QVERIFY(!result);
        QCOMPARE(result.error().localizedDescription(), u"Repository is required."_s);
    }

    // Runs in a fresh home, first without the skills program, where all three builders must fail
    // with the same message, then with it. The skill and folder names hold apostrophes to test the
    // quoting.
    void commandsRunTheCoresOwnSkillsProgram()
    {
        TestHome home;
        SkillCatalogItem item;
        item.name = u"it's"_s;
        for (const auto &command : {SkillCatalogService::installCommand(item, home.filePath(u"copy"_s)),
                                    SkillCatalogService::manualInstallCommand(u"/srv/skills"_s),
                                    SkillCatalogService::removeCommand(item.name, true)}) {
            QVERIFY(!command);
            QCOMPARE(command.error().localizedDescription(),
                     u"The core's skills program was not found: update the core."_s);
        }

        const QString program = installSkillsProgram();
        const QString copy = home.filePath(u"it's catalog"_s);
        const QString tail = u" --skill 'it'\\''s' -g -y"_s;
        // The copy does not exist yet, so the install line names the repository address. Once
        // mkpath() has made the folder, empty as it is, the same call names the folder instead.
        QCOMPARE(SkillCatalogService::installCommand(item, copy).value_or(QString()),
                 program + u" add '"_s + SkillCatalogRepository::url().replace(u"'"_s, u"'\\''"_s) + u"'"_s + tail);
        QDir().mkpath(copy);
        const QString quotedCopy = QString(copy).replace(u"'"_s, u"'\\''"_s);
        QCOMPARE(SkillCatalogService::installCommand(item, copy).value_or(QString()),
                 program + u" add '"_s + quotedCopy + u"'"_s + tail);
        QCOMPARE(SkillCatalogService::manualInstallCommand(u"a'b"_s).value_or(QString()),
                 program + u" add 'a'\\''b' -g -y"_s);
        // With false the line has no -g, which the install lines carry.
        QCOMPARE(SkillCatalogService::removeCommand(item.name, false).value_or(QString()),
                 program + u" remove 'it'\\''s' -y"_s);
    }

    // The name is split at hyphens, empty parts are dropped and only the first letter of each part
    // is raised, so mIxed becomes MIxed.
    void displayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("hyphens") << u"pdf-tools"_s << u"Pdf Tools"_s;
        QTest::newRow("doubled hyphen") << u"my--skill-"_s << u"My Skill"_s;
        QTest::newRow("no hyphen, inner case kept") << u"mIxed"_s << u"MIxed"_s;
        // The capital of ß is two letters, SS, so the name grows by one; QChar::toUpper() on the
        // single character could not give that.
        QTest::newRow("sharp s") << u"ßtraße"_s << u"SStraße"_s;
    }

    void displayName()
    {
        QFETCH(QString, name);
        QFETCH(QString, displayName);
        QCOMPARE(SkillCatalogService::displayName(name), displayName);
    }
};

QTEST_GUILESS_MAIN(tst_SkillCatalogService)
#include "tst_SkillCatalogService.moc"
