/*
 * Runs the chat search over one fixed list of six chats and compares the titles it returns, in
 * order. Rows vary the query, the filter and the switch for archived chats, so a row shows both
 * what is kept and how it is sorted: pinned first, then latest, with ties in list order. The
 * search is a plain function over metadata, so no store or window is needed.
 */
#include "Features/Sessions/Models/ChatSessionSearch.h"

#include <QTest>

// Which chats the search keeps, and in which order.
class ChatSessionSearchTest : public QObject
{
    Q_OBJECT

    static ChatSessionMetadata chat(const QString &title, int minute, bool pinned = false, bool archived = false)
    {
        ChatSessionMetadata meta;
        meta.id = QUuid::createUuid();
        meta.agentId = QStringLiteral("main");
        meta.title = title;
        // A fixed UTC date keeps the order independent of the clock and time zone, and the minute
        // alone decides which chat is later.
        meta.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, minute), Qt::UTC);
        meta.isPinned = pinned;
        meta.isArchived = archived;
        return meta;
    }

    static QStringList titles(const QList<ChatSessionMetadata> &items)
    {
        QStringList result;
        for (const ChatSessionMetadata &item : items)
            result.append(item.title);
        return result;
    }

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("includeArchived");
        QTest::addColumn<ChatSessionListFilter>("filter");
        QTest::addColumn<QStringList>("expected");

        const auto active = ChatSessionListFilter::Active;
        const auto archived = ChatSessionListFilter::Archived;
        // The pinned chat at minute 1 leads, followed by minutes 40, 30, 10 and 10. The archived
        // chat at minute 50 is left out.
        QTest::newRow("empty query: pinned, then latest")
            << QString() << false << active << QStringList{"Pinned note", "Q3 Planning", "Plän B", "Tie first", "Tie second"};
        QTest::newRow("spaces only is empty")
            << QStringLiteral("   \n") << false << active
            << QStringList{"Pinned note", "Q3 Planning", "Plän B", "Tie first", "Tie second"};
        QTest::newRow("trimmed, any case, marks count")
            << QStringLiteral("  plan ") << false << active << QStringList{"Q3 Planning"};
        QTest::newRow("marks match themselves") << QStringLiteral("PLÄN") << false << active << QStringList{"Plän B"};
        QTest::newRow("archived alone") << QString() << false << archived << QStringList{"Old plan"};
        QTest::newRow("includeArchived ignores the filter")
            << QStringLiteral("plan") << true << archived << QStringList{"Old plan", "Q3 Planning"};
        QTest::newRow("all filter") << QStringLiteral("plan") << false << ChatSessionListFilter::All
                                    << QStringList{"Old plan", "Q3 Planning"};
        QTest::newRow("no match") << QStringLiteral("budget") << false << active << QStringList{};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(bool, includeArchived);
        QFETCH(ChatSessionListFilter, filter);
        QFETCH(QStringList, expected);

        // The order is mixed on purpose, so returning the list as given would fail. The two ties
        // share minute 10 with other chats between them, which shows that sorting keeps their
        // relative order.
        const QList<ChatSessionMetadata> index{
            chat(QStringLiteral("Tie first"), 10),
            chat(QStringLiteral("Q3 Planning"), 40),
            chat(QStringLiteral("Old plan"), 50, false, true),
            chat(QStringLiteral("Tie second"), 10),
            chat(QStringLiteral("Pinned note"), 1, true),
            chat(QStringLiteral("Plän B"), 30),
        };
        QCOMPARE(titles(ChatSessionSearch::search(index, query, includeArchived, filter)), expected);
    }
};

QTEST_GUILESS_MAIN(ChatSessionSearchTest)
#include "tst_ChatSessionSearch.moc"
