#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Models/ChatSessionListFilter.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Models/ChatSessionSearch.h"
#include "SessionFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace SessionFixtures;

namespace {
QStringList topLevelKeysInFileOrder(const QByteArray &json)
{
    // QJsonObject sorts anyway; read the order from the bytes themselves.
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString &key : object.keys())
        keys.append(key);
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        return json.indexOf("\"" + a.toUtf8() + "\":") < json.indexOf("\"" + b.toUtf8() + "\":");
    });
    return keys;
}
}

class tst_ChatSessionFiles : public QObject
{
    Q_OBJECT

private slots:
    void deriveTitle_data()
    {
        QTest::addColumn<QList<ChatMessage>>("messages");
        QTest::addColumn<QString>("title");
        const QString thirty(30, QLatin1Char('a'));
        QTest::newRow("no user message") << QList<ChatMessage>{reply(QStringLiteral("hi"))} << QStringLiteral("新会话");
        QTest::newRow("only the first user message counts")
            << QList<ChatMessage>{user(QStringLiteral("   ")), user(QStringLiteral("later text"))} << QStringLiteral("新会话");
        QTest::newRow("line feed joins lines")
            << QList<ChatMessage>{reply(QStringLiteral("x")), user(QStringLiteral("first\nsecond"))}
            << QStringLiteral("first second");
        QTest::newRow("tabs and blanks trimmed")
            << QList<ChatMessage>{user(QStringLiteral("\t  hi there \u00a0"))} << QStringLiteral("hi there");
        QTest::newRow("carriage return kept") << QList<ChatMessage>{user(QStringLiteral("hi\r"))} << QStringLiteral("hi\r");
        QTest::newRow("exactly 30") << QList<ChatMessage>{user(thirty)} << thirty;
        QTest::newRow("31 cut to 30 and ellipsis")
            << QList<ChatMessage>{user(thirty + QStringLiteral("b"))} << thirty + QStringLiteral("…");
        const QString family = QStringLiteral("👨‍👩‍👧");
        QTest::newRow("emoji counts once")
            << QList<ChatMessage>{user(family.repeated(31))} << family.repeated(30) + QStringLiteral("…");
        QTest::newRow("combining mark counts once")
            << QList<ChatMessage>{user(QStringLiteral("e\u0301").repeated(30))} << QStringLiteral("e\u0301").repeated(30);
    }
    void deriveTitle()
    {
        QFETCH(QList<ChatMessage>, messages);
        QFETCH(QString, title);
        QCOMPARE(ChatSession::deriveTitle(messages, 30), title);
    }

    void sessionFileKeysAreSortedAndOptionalKeysLeftOut()
    {
        ChatSession chat = session(QStringLiteral("main"), QStringLiteral("a/b"));
        QByteArray json = ChatSessionCoding::encode(chat.toJson());
        QVERIFY(!json.contains('\n'));
        QVERIFY(!json.contains("gatewaySessionId"));
        QVERIFY(!json.contains("null"));
        QVERIFY(json.contains(R"("title":"a\/b")"));
        QCOMPARE(topLevelKeysInFileOrder(json),
                 (QStringList{"agentId", "createdAt", "id", "isArchived", "isPinned", "messages", "title", "updatedAt"}));

        chat.gatewaySessionId = QStringLiteral("gw-1");
        json = ChatSessionCoding::encode(chat.toJson());
        const QStringList keys = topLevelKeysInFileOrder(json);
        QCOMPARE(keys.indexOf("gatewaySessionId"), keys.indexOf("createdAt") + 1);
        QCOMPARE(keys.indexOf("id"), keys.indexOf("gatewaySessionId") + 1);
        QVERIFY(json.contains(QByteArray("\"id\":\"") + ChatSessionCoding::uuidText(chat.id).toUtf8() + '"'));
    }

    void sessionRoundTripTruncatesFractions()
    {
        ChatSession chat = session(QStringLiteral("writer"));
        chat.createdAt = at(5).addMSecs(250);
        chat.projectId = QStringLiteral("P1");
        chat.isPinned = true;
        const auto decoded = ChatSession::fromJson(QJsonDocument::fromJson(ChatSessionCoding::encode(chat.toJson())).object());
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->createdAt, at(5));
        QCOMPARE(decoded->messages, chat.messages);
        QCOMPARE(decoded->projectId, chat.projectId);
        QVERIFY(decoded->isPinned);
        QVERIFY(!decoded->projectRoot);
    }

    void unreadableSessions_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("fractional date") << "createdAt" << QJsonValue("2025-03-01T08:15:30.250Z");
        QTest::newRow("offset date") << "updatedAt" << QJsonValue("2025-03-01T08:15:30+01:00");
        QTest::newRow("missing title") << "title" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null pin flag") << "isPinned" << QJsonValue(QJsonValue::Null);
        QTest::newRow("mistyped archive flag") << "isArchived" << QJsonValue("false");
        QTest::newRow("id not a uuid") << "id" << QJsonValue("not-a-uuid");
        QTest::newRow("optional of wrong type") << "projectId" << QJsonValue(7);
        QTest::newRow("messages not an array") << "messages" << QJsonValue(QJsonObject());
    }
    void unreadableSessions()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject object = session(QStringLiteral("main")).toJson();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        QVERIFY(!ChatSession::fromJson(object).has_value());
    }

    void readingAcceptsLowerCaseIdsAndNullOptionals()
    {
        const ChatSession chat = session(QStringLiteral("main"));
        QJsonObject object = chat.toJson();
        object.insert("id", chat.id.toString(QUuid::WithoutBraces).toLower());
        object.insert("projectRoot", QJsonValue::Null);
        object.insert("unknownKey", 1);
        const auto decoded = ChatSession::fromJson(object);
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->id, chat.id);
        QVERIFY(!decoded->projectRoot);
    }

    void metadataRequiresEveryRequiredKey()
    {
        const ChatSessionMetadata metadata = ChatSessionMetadata::from(session(QStringLiteral("main")));
        QCOMPARE(metadata.messageCount, 2);
        QJsonObject object = metadata.toJson();
        QCOMPARE(ChatSessionMetadata::fromJson(object).value(), metadata);
        object.remove("messageCount");
        QVERIFY(!ChatSessionMetadata::fromJson(object).has_value());
        object.insert("messageCount", 2.5);
        QVERIFY(!ChatSessionMetadata::fromJson(object).has_value());
    }

    void listFilterRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("filter");
        QTest::newRow("active") << "active" << int(ChatSessionListFilter::Active);
        QTest::newRow("archived") << "archived" << int(ChatSessionListFilter::Archived);
        QTest::newRow("all") << "all" << int(ChatSessionListFilter::All);
        QTest::newRow("capitalised") << "Archived" << -1;
        QTest::newRow("upper case") << "ARCHIVED" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void listFilterRawValues()
    {
        QFETCH(QString, raw);
        QFETCH(int, filter);
        const auto parsed = ChatSessionListFilters::fromRawValue(raw);
        QCOMPARE(parsed ? int(*parsed) : -1, filter);
        if (parsed)
            QCOMPARE(ChatSessionListFilters::rawValue(*parsed), raw);
    }

    void searchFiltersAndOrders()
    {
        ChatSessionMetadata older = entry("a", 1);
        older.title = QStringLiteral("Trip to Paris");
        ChatSessionMetadata newer = entry("a", 5);
        newer.title = QStringLiteral("paris notes");
        ChatSessionMetadata pinnedOld = entry("a", 0, true);
        pinnedOld.title = QStringLiteral("PARIS pinned");
        ChatSessionMetadata archived = entry("a", 9, false, true);
        archived.title = QStringLiteral("paris archived");
        ChatSessionMetadata tie = entry("a", 5);
        tie.title = QStringLiteral("other");
        const QList<ChatSessionMetadata> items{older, newer, pinnedOld, archived, tie};

        auto ids = [](const QList<ChatSessionMetadata> &list) {
            QList<QUuid> result;
            for (const auto &item : list)
                result.append(item.id);
            return result;
        };
        QCOMPARE(ids(ChatSessionSearch::search(items, " Paris\n", false, ChatSessionListFilter::Active)),
                 (QList<QUuid>{pinnedOld.id, newer.id, older.id}));
        QCOMPARE(ids(ChatSessionSearch::search(items, "", false, ChatSessionListFilter::Active)),
                 (QList<QUuid>{pinnedOld.id, newer.id, tie.id, older.id}));
        QCOMPARE(ids(ChatSessionSearch::search(items, "", false, ChatSessionListFilter::Archived)),
                 (QList<QUuid>{archived.id}));
        QCOMPARE(ChatSessionSearch::search(items, "", true, ChatSessionListFilter::Archived).size(), 5);
    }
};

QTEST_GUILESS_MAIN(tst_ChatSessionFiles)
#include "tst_ChatSessionFiles.moc"
