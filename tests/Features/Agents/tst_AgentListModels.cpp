/*
 * Checks that the agents feature's list models update in place, so that persistent indexes and
 * views keep their rows through a refresh. Four models with keyed rows are wrapped as probes,
 * which give the shared checkKeyedRefreshes a model, a way to feed it and the roles to read. The
 * workspace files and the Markdown preview do not fit that scheme and have tests of their own,
 * which hold persistent indexes across an update and see whether they follow their row or become
 * invalid.
 */
#include "Features/Agents/Core/AgentPersonaListModel.h"
#include "Features/Agents/Core/AgentWorkspaceFilesModel.h"
#include "Features/Agents/Core/AgentWorkspaceFilesProxyModel.h"
#include "Features/Agents/Models/ModelOptionListModel.h"
#include "Features/Agents/Persona/MarkdownPreviewListModel.h"
#include "Features/Agents/SubAgents/SubAgentListModel.h"
#include "Features/Agents/SubAgents/SubAgentRowProxyModel.h"
#include "KeyedListModelCheck.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

// Just the key and the text are filled in, so a difference between two refreshes can come from
// nothing else.
QList<AgentOption> agentOptions(const QList<KeyedRow> &rows)
{
    QList<AgentOption> agents;
    for (const KeyedRow &row : rows)
        agents.append(AgentOption{row.key, row.text, {}, {}, {}, {}});
    return agents;
}

SubAgentInfoList subAgents(const QList<KeyedRow> &rows)
{
    SubAgentInfoList agents;
    for (const KeyedRow &row : rows) {
        SubAgentInfo agent;
        agent.id = row.key;
        agent.name = row.text;
        agents.append(agent);
    }
    return agents;
}

// The model belongs to owner, and the setter captures it as a bare pointer, so a probe may be used
// only while owner lives. The closing 1 allows for the "Default" row that stands ahead of the
// options.
KeyedListModelProbe modelOptions(QObject *owner)
{
    auto *model = new ModelOptionListModel(ModelOptionListModel::ValueField::Id, owner);
    model->setLeadingName(QStringLiteral("Default"));
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<ModelOption> options;
                for (const KeyedRow &row : rows)
                    options.append(ModelOption{row.key, row.text, {}, row.key});
                model->setOptions(options);
            },
            ModelOptionListModel::ValueRole, ModelOptionListModel::NameRole, 1};
}

KeyedListModelProbe subAgentCards(QObject *owner)
{
    auto *model = new SubAgentListModel(owner);
    return {model, [model](const QList<KeyedRow> &rows) { model->setAgents(subAgents(rows)); },
            SubAgentListModel::AgentIdRole, SubAgentListModel::NameRole};
}

// The first row of cards: which cards it holds changes as cards come, go and move.
KeyedListModelProbe firstCardRow(QObject *owner)
{
    // The probe watches the proxy, but its setter feeds the source model, so changes have to
    // travel through the proxy to be seen.
    auto *cards = new SubAgentListModel(owner);
    auto *row = new SubAgentRowProxyModel(owner);
    row->setSourceModel(cards);
    row->setRow(0);
    KeyedListModelProbe probe{row, [cards](const QList<KeyedRow> &rows) { cards->setAgents(subAgents(rows)); },
                              SubAgentListModel::AgentIdRole, SubAgentListModel::NameRole};
    // Tells the check which of the rows it fed should be visible: the first three. The minimum is
    // needed because QList::first(n) must not be asked for more items than there are. With five
    // cards fed, three are expected; with two, both.
    probe.shown = [](const QList<KeyedRow> &rows) { return rows.first(std::min<qsizetype>(rows.size(), 3)); };
    return probe;
}

KeyedListModelProbe personaAgents(QObject *owner)
{
    // Stub callbacks: no text for any argument and no current record. The cast gives the second
    // lambda a typed null pointer as its result.
    auto *model = new AgentPersonaListModel([](const QString &) { return QString(); },
                                            [] { return static_cast<const SubAgentInfo *>(nullptr); }, owner);
    return {model, [model](const QList<KeyedRow> &rows) { model->setAgents(agentOptions(rows)); },
            AgentPersonaListModel::AgentIdRole, AgentPersonaListModel::NameRole};
}

// Reads through the base class, so the same helper serves the source model and the proxy on top of
// it.
QStringList fileNames(const QAbstractItemModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data(AgentWorkspaceFilesModel::FileNameRole).toString());
    return names;
}

} // namespace

class tst_AgentListModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyedRefreshes_data()
    {
        QTest::addColumn<KeyedListModelFactory>("factory");
        // The explicit wrapping matters: Qt Test wants the streamed type to equal the column's
        // type, and a bare function name would be a different one.
        QTest::newRow("model picker entries") << KeyedListModelFactory(modelOptions);
        QTest::newRow("agent cards") << KeyedListModelFactory(subAgentCards);
        QTest::newRow("one row of agent cards") << KeyedListModelFactory(firstCardRow);
        QTest::newRow("persona agents") << KeyedListModelFactory(personaAgents);
    }

    void keyedRefreshes()
    {
        QFETCH(KeyedListModelFactory, factory);
        // Parent of the models a factory makes; they are deleted with it when the row ends.
        QObject owner;
        checkKeyedRefreshes(factory(&owner));
    }

    // The files are in a fixed order, so a refresh inserts, removes and changes but never moves.
    void workspaceFilesFollowTheRecord()
    {
        // The model's callback hands out a pointer to this record, so it is declared first and
        // thus outlives the model.
        SubAgentInfo record;
        AgentWorkspaceFilesModel files({[&record] { return &record; },
                                        [](const SubAgentInfo::WorkspaceFile &) { return TextBinding{}; },
                                        [](const SubAgentInfo::WorkspaceFile &) { return true; }});
        AgentWorkspaceFilesProxyModel optional;
        optional.setSourceModel(&files);
        optional.setGroup(AgentWorkspaceFilesProxyModel::Group::Optional);
        // The testers follow the models' signals during the whole test and fail it if rows and
        // signals ever disagree.
        QAbstractItemModelTester filesTester(&files, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester optionalTester(&optional, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList core{QStringLiteral("IDENTITY.md"), QStringLiteral("SOUL.md"), QStringLiteral("MEMORY.md")};
        QCOMPARE(fileNames(files), core);
        // Follows SOUL.md through the refreshes. It stays valid only if the model inserts around
        // the row instead of resetting.
        const QPersistentModelIndex soul(files.index(1));
        QSignalSpy changes(&files, &QAbstractItemModel::dataChanged);

        record.userContent = QStringLiteral("me");
        record.toolsContent = QStringLiteral("tools");
        record.soulContent = QStringLiteral("kind");
        files.refresh();
        // The three core files are listed even when empty, while an optional file appears once it
        // has text.
        QCOMPARE(fileNames(files), core + QStringList({QStringLiteral("USER.md"), QStringLiteral("TOOLS.md")}));
        QCOMPARE(fileNames(optional), QStringList({QStringLiteral("USER.md"), QStringLiteral("TOOLS.md")}));
        QCOMPARE(soul.row(), 1);
        QCOMPARE(soul.data(AgentWorkspaceFilesModel::ContentRole).toString(), QStringLiteral("kind"));
        // One change, for SOUL.md. The two new rows are announced as insertions, and the other
        // core files kept their content.
        QCOMPARE(changes.count(), 1);

        // One refresh now removes and inserts at once. AGENTS.md lands before TOOLS.md although
        // TOOLS.md was there first, because the fixed file order decides.
        record.userContent.clear();
        record.agentsContent = QStringLiteral("team");
        files.refresh();
        QCOMPARE(fileNames(optional), QStringList({QStringLiteral("AGENTS.md"), QStringLiteral("TOOLS.md")}));

        // Changing the group must refilter at once, without another refresh of the source.
        optional.setGroup(AgentWorkspaceFilesProxyModel::Group::Core);
        QCOMPARE(fileNames(optional), core);
    }

    // Blocks have no id: an edit replaces the blocks it touched and keeps the others.
    void previewEditKeepsUntouchedBlocks()
    {
        MarkdownPreviewListModel preview;
        preview.setMarkdown(QStringLiteral("# Title\nfirst\nsecond"));
        QAbstractItemModelTester tester(&preview, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Created after the first fill, so only what the edit does is counted.
        QSignalSpy resets(&preview, &QAbstractItemModel::modelReset);
        const QPersistentModelIndex title(preview.index(0));
        const QPersistentModelIndex first(preview.index(1));
        const QPersistentModelIndex second(preview.index(2));

        // "first" disappears, so "second" moves up from row 2 to row 1. "first edited" counts as a
        // new block, not as the old one changed, which is why the index of "first" must become
        // invalid.
        preview.setMarkdown(QStringLiteral("# Title\nsecond\nfirst edited"));

        QCOMPARE(preview.rowCount(), 3);
        QCOMPARE(title.row(), 0);
        QCOMPARE(second.row(), 1);
        QVERIFY(!first.isValid());
        QVERIFY(preview.index(2).data(MarkdownPreviewListModel::ContentRole).toString().contains(u"first edited"));
        QCOMPARE(resets.count(), 0);
    }

    // A file that loads after its card showed it empty: the "(empty)" marker
    // gives way to the file's blocks and is not kept as its blank line.
    void previewOfALoadedFileDropsTheEmptyMarker()
    {
        MarkdownPreviewListModel preview;
        preview.setMarkdown(QString());
        QCOMPARE(preview.rowCount(), 1);
        // Had the update matched the marker with the blank line between the heading and "Be
        // helpful.", this index would still be valid afterwards.
        const QPersistentModelIndex marker(preview.index(0));
        QCOMPARE(marker.data(MarkdownPreviewListModel::KindRole).toInt(), int(MarkdownPreviewBlockKinds::Kind::EmptyText));

        preview.setMarkdown(QStringLiteral("# SOUL.md\n\nBe helpful."));

        QVERIFY(!marker.isValid());
        for (int row = 0; row < preview.rowCount(); ++row)
            QVERIFY(preview.index(row).data(MarkdownPreviewListModel::KindRole).toInt()
                    != int(MarkdownPreviewBlockKinds::Kind::EmptyText));
    }
};

QTEST_GUILESS_MAIN(tst_AgentListModels)
#include "tst_AgentListModels.moc"
