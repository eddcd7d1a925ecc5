/*
 * Checks that chat messages and their activity events survive the trip through JSON, that bad
 * input is refused with a fixed error, and that gateway history entries are matched to local
 * messages. Most tests start from JSON text, let Qt parse it into an object, hand that to a reader
 * and compare the result field by field. Readers return a value or an error, so a test must
 * establish which one it holds before it looks inside. A function ending in _data fills the table
 * for the test of the same name, which Qt Test then runs once for each row. The tests share no
 * state and can run in any order.
 */
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Chat/Models/ChatMessageGatewayIdentityBinder.h"
#include "ExpectedFailureText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Malformed text does not fail here: Qt returns a null document, whose object is empty. A typo in
// a literal therefore shows up later as a message without an id.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Upper case on purpose. The tests read the same id in lower case, and the exact text comparison
// after writing shows that ids are put out in upper case and without braces.
const char *kId = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Sets just what the identity tests need and leaves the other fields at their defaults. Leaving
// out entryId gives a message not yet bound to a gateway entry.
ChatMessage assistant(const QString &key, std::optional<QString> entryId = std::nullopt)
{
    ChatMessage message;
    message.id = QUuid::createUuid();
    message.role = ChatMessage::ChatRole::assistant;
    message.idempotencyKey = key;
    message.gatewayEntryId = entryId;
    return message;
}

// The entry id comes before the key. Both have the same type, so swapped arguments would still
// compile and quietly turn a row into a different case.
ChatGatewayMessageIdentity entry(const char *role, std::optional<QString> id, std::optional<QString> key)
{
    return {QString::fromLatin1(role), id, key};
}

} // namespace

class tst_ChatMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimalMessageReadsWithDefaultsAndWritesThemBack()
    {
        // Only the three required keys are given, plus one the reader does not know, which must
        // neither fail the read nor come back on writing.
        auto message = ChatMessage::fromJson(parse(R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":"hi","extra":true})"));
        VERIFY_HAS_VALUE(message);
        // A message without a status counts as finished, not as loading.
        QCOMPARE(message->taskStatus, ChatMessage::TaskStatus::completed);
        QVERIFY(message->attachments.isEmpty());
        QVERIFY(message->activityEvents.isEmpty());
        QVERIFY(!message->gatewayEntryId && !message->idempotencyKey && !message->timestamp);

        const QJsonObject written = message->toJson();
        QCOMPARE(written.value("id").toString(), QString::fromLatin1(kId));
        // Empty lists are still written, as empty arrays, whereas the unset optional values
        // checked below leave no key at all.
        QCOMPARE(written.value("attachments"), QJsonValue(QJsonArray()));
        QCOMPARE(written.value("activityEvents"), QJsonValue(QJsonArray()));
        QCOMPARE(written.value("taskStatus").toString(), QStringLiteral("completed"));
        QVERIFY(!written.contains("agentId") && !written.contains("timestamp") && !written.contains("extra"));
    }

    void fullMessageRoundTrips()
    {
        ChatMessage message;
        message.id = QUuid::createUuid();
        message.role = ChatMessage::ChatRole::assistant;
        message.content = QStringLiteral("**done**");
        message.agentId = QStringLiteral("main");
        message.agentEmoji = QStringLiteral("🦊");
        // The space in the path makes the URL need encoding, so the round trip also covers that.
        message.attachments = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png"))};
        message.taskStatus = ChatMessage::TaskStatus::timedOut;
        message.scrollTargetId = QUuid::createUuid();
        // Whole seconds in UTC, so that the written text can be compared exactly below, with no
        // fraction or offset in it.
        message.timestamp = QDateTime::fromString(QStringLiteral("2025-03-01T08:15:30Z"), Qt::ISODate);
        message.completedAt = QDateTime::fromString(QStringLiteral("2025-03-01T08:16:00Z"), Qt::ISODate);
        message.activityEvents = {ChatActivityEvent(ChatActivityEvent::Kind::readFiles, 2, QStringList{"a.md", "b.md"}, 0)};
        message.gatewayEntryId = QStringLiteral("e1");
        message.idempotencyKey = QStringLiteral("k1");

        const QJsonObject json = message.toJson();
        QCOMPARE(json.value("timestamp").toString(), QStringLiteral("2025-03-01T08:15:30Z"));
        // The object is turned into bytes and parsed again, so the comparison covers what a stored
        // file would hold and not just the object in memory.
        auto back = ChatMessage::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
        VERIFY_HAS_VALUE(back);
        QCOMPARE(*back, message);
    }

    void unreadableMessages_data()
    {
        // Apart from the fault it is named after, a row holds everything a message needs, so the
        // refusal can be put down to that fault. New rows must be well-formed JSON: broken text
        // parses to an empty object, which is refused for its missing id whatever the row meant to
        // show.
        QTest::addColumn<QString>("json");
        QTest::newRow("no id") << R"({"role":"user","content":""})";
        QTest::newRow("no content") << R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user"})";
        QTest::newRow("unknown role") << R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"system","content":""})";
        QTest::newRow("unknown status") << R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":"","taskStatus":"done"})";
        QTest::newRow("wrong type") << R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":"","agentId":3})";
        QTest::newRow("bad date") << R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":"","timestamp":"yesterday"})";
        // One unreadable event is enough to refuse the whole message; it is not skipped.
        QTest::newRow("bad event kind") << R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":"","activityEvents":[{"kind":"dancing"}]})";
        QTest::newRow("bad scroll target") << R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":"","scrollTargetId":"x"})";
    }
    void unreadableMessages()
    {
        QFETCH(QString, json);
        QVERIFY(!ChatMessage::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()).has_value());
    }

    // The fields are checked in a fixed order, whatever order the file has
    // them in: the error names the first that fails.
    void firstFailingFieldIsNamed_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        // A null value is reported as a missing key, not as one of the wrong type.
        QTest::newRow("null id") << R"({"id":null,"role":"user","content":""})" << R"(key "id" is missing)";
        // Role and content are both absent. Sorted by name, content would come first, so naming
        // role shows that the check does not follow the alphabet.
        QTest::newRow("role before content") << R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff"})"
                                             << R"(key "role" is missing)";
        QTest::newRow("agent before date, written after it")
            << R"({"timestamp":"yesterday","agentId":3,"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":""})"
            << R"(key "agentId" is not a string)";
        // Both values are bad. The path has no scheme, which makes it a relative URL, and that
        // error has to win over the unreadable date.
        QTest::newRow("attachments before dates")
            << R"({"completedAt":"later","attachments":["relative/path"],"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":""})"
            << R"(key "attachments" holds a value that is not an absolute URL)";
        // The unknown keys sort before and after all the known ones, and the error still names the
        // one known field that is bad.
        QTest::newRow("unknown keys are skipped")
            << R"({"zzz":1,"aaa":"x","id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":"","completedAt":"later"})"
            << R"(key "completedAt" is not a date)";
    }
    void firstFailingFieldIsNamed()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        const auto message = ChatMessage::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QVERIFY(!message.has_value());
        QCOMPARE(message.error(), error);
    }

    // Dates in the written forms take a quick path; every answer must be the
    // one the general ISO reader gives, impossible dates included.
    void datesReadAsTheIsoReaderDoes_data()
    {
        // There is no column for the expected result: the test asks Qt for it at run time. A row
        // such as hour 24 thus follows whatever the Qt in use decides.
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << "2025-03-01T08:15:30Z";
        QTest::newRow("milliseconds") << "2025-03-01T08:15:30.250Z";
        QTest::newRow("leap day") << "2024-02-29T23:59:59Z";
        QTest::newRow("no leap day") << "2025-02-29T10:00:00Z";
        QTest::newRow("month 13") << "2025-13-01T10:00:00Z";
        QTest::newRow("hour 24") << "2025-03-01T24:00:00Z";
        QTest::newRow("second 60") << "2025-03-01T10:00:60Z";
        QTest::newRow("offset") << "2025-03-01T10:00:00+02:00";
        QTest::newRow("no zone") << "2025-03-01T10:00:00";
        QTest::newRow("letter in year") << "2O25-03-01T10:00:00Z";
        QTest::newRow("space for T") << "2025-03-01 10:00:00Z";
    }
    void datesReadAsTheIsoReaderDoes()
    {
        QFETCH(QString, text);
        const QDateTime general = QDateTime::fromString(text, Qt::ISODate);
        const auto read = ChatMessage::dateFromText(text);
        // Both readers must agree on whether the text is a date at all before the values are
        // compared.
        QCOMPARE(read.has_value(), general.isValid());
        if (read) {
            // Qt keeps the offset it read, while dateFromText answers in UTC: 10:00 at +02:00
            // becomes 08:00. Text without a zone is local time, so its expected value depends on
            // the machine but is the same on both sides.
            QCOMPARE(*read, general.toUTC());
            // Two QDateTime values are equal when they mean the same instant, whatever their zone,
            // so UTC needs a check of its own.
            QCOMPARE(read->timeSpec(), Qt::UTC);
        }
    }

    void gatewayIdentityIsTrimmedOrDropped()
    {
        // The raw string passes the backslash and n on to the JSON parser, which makes a real line
        // break of them. Trimming has to remove that as well as the space.
        auto message = ChatMessage::fromJson(parse(R"({"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","role":"user","content":"","gatewayEntryId":"   ","idempotencyKey":" k1\n"})"));
        QVERIFY(message.has_value());
        QVERIFY(!message->gatewayEntryId);
        QCOMPARE(message->idempotencyKey, std::optional<QString>(QStringLiteral("k1")));
    }

    void storedEventsAreCleaned_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("id");
        // Without a count the event gets 1, even with two details left. The blank detail is
        // dropped, the first remaining one becomes the single detail, and the missing id is formed
        // from kind, count and the details joined with a bar.
        QTest::newRow("trimmed details, formed id")
            << R"({"kind":"readFiles","details":[" a.md ","","b.md"]})" << qint64(1)
            << QStringList{"a.md", "b.md"} << "a.md" << "readFiles-1-a.md|b.md";
        QTest::newRow("zero count") << R"({"id":"x","kind":"ranCommands","count":0,"details":[]})" << qint64(1)
                                    << QStringList{} << QString() << "x";
        QTest::newRow("negative count") << R"({"id":"x","kind":"ranCommands","count":-3})" << qint64(1)
                                        << QStringList{} << QString() << "x";
        // A single detail also fills the list when no list is stored.
        QTest::newRow("detail only") << R"({"id":"x","kind":"ranCommands","detail":"x"})" << qint64(1)
                                     << QStringList{"x"} << "x" << "x";
        // The blank text is kept out of the list but stays untouched as the single detail.
        QTest::newRow("blank detail kept") << R"({"id":"x","kind":"ranCommands","detail":"  "})" << qint64(1)
                                           << QStringList{} << "  " << "x";
    }
    void storedEventsAreCleaned()
    {
        QFETCH(QString, json);
        QFETCH(qint64, count);
        QFETCH(QStringList, details);
        QFETCH(QString, detail);
        QFETCH(QString, id);
        auto event = ChatActivityEvent::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        VERIFY_HAS_VALUE(event);
        QCOMPARE(event->count, count);
        QCOMPARE(event->details, details);
        // An absent detail and an empty one look the same here, which is why rows without a detail
        // expect an empty string.
        QCOMPARE(event->detail.value_or(QString()), detail);
        QCOMPARE(event->id, id);
        QCOMPARE(event->toJson().value("count").toInteger(), count);
    }

    void newEventIdAndTitles()
    {
        using Kind = ChatActivityEvent::Kind;
        const ChatActivityEvent event(Kind::readFiles, 2, QStringList{"a.md", " b.md ", ""}, 0);
        // The last constructor argument ends the id of a new event. An id formed for a stored
        // event has no such ending.
        QCOMPARE(event.id, QStringLiteral("readFiles-2-a.md|b.md-0"));
        QCOMPARE(ChatActivityEvent(Kind::readFiles, -5, {}, 3).count, qint64(1));
        QCOMPARE(ChatActivityEvent::title(Kind::editedFiles, 1), QStringLiteral("Edited a file"));
        // The constructor raises a count below 1 to 1, but title takes the number as given, so
        // zero gets a plural text.
        QCOMPARE(ChatActivityEvent::title(Kind::editedFiles, 0), QStringLiteral("Edited 0 files"));
        QCOMPARE(ChatActivityEvent::title(Kind::toolFailed, 2), QStringLiteral("2 tools failed"));
        QCOMPARE(ChatActivityEvent::title(Kind::readFiles, 1), QStringLiteral("Read 1 file"));
        QCOMPARE(ChatActivityEvent::title(Kind::agentUsed, 0), QStringLiteral("Used 0 agents"));
        // This title has no number in it, so the count of 7 makes no difference.
        QCOMPARE(ChatActivityEvent::title(Kind::searchedCode, 7), QStringLiteral("Searched code"));
        QVERIFY(!ChatActivityEvent::kindFromRawValue(QStringLiteral("ReadFiles")));
    }

    void withGatewayIdentityFillsOnlyMissingValues()
    {
        ChatMessage message = assistant(QStringLiteral("k"), QStringLiteral("e1"));
        // Both values are already set, so the new ones are ignored and the message stays equal to
        // itself.
        QCOMPARE(message.withGatewayIdentity(QStringLiteral("e2"), QStringLiteral("k2")), message);
        message.idempotencyKey.reset();
        const ChatMessage filled = message.withGatewayIdentity(QStringLiteral("e2"), QStringLiteral(" k2 "));
        QCOMPARE(filled.gatewayEntryId, std::optional<QString>(QStringLiteral("e1")));
        QCOMPARE(filled.idempotencyKey, std::optional<QString>(QStringLiteral("k2")));
    }

    void binderMatches_data()
    {
        QTest::addColumn<bool>("isUser");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<ChatGatewayMessageIdentity>>("history");
        QTest::addColumn<QString>("expectedEntry");
        // The ending ":user" may be on either side: "k" and "k:user" name the same turn, as this
        // row and the next show.
        QTest::newRow("user key with suffix in history")
            << true << "k" << QList{entry("user", "u1", "k:user")} << "u1";
        QTest::newRow("user key with suffix locally")
            << true << "k:user" << QList{entry("user", "u1", "k")} << "u1";
        // A reply without a key is found by position: the key leads to the user entry, the tool
        // entry is passed over, and the next assistant entry is taken.
        QTest::newRow("assistant after user turn")
            << false << "k" << QList{entry("user", "u1", "k:user"), entry("tool", "t", std::nullopt), entry("assistant", "a1", std::nullopt)} << "a1";
        QTest::newRow("assistant before user turn")
            << false << "k" << QList{entry("assistant", "a1", std::nullopt), entry("user", "u1", "k:user")} << "";
        QTest::newRow("newer user entry wins")
            << true << "k" << QList{entry("user", "old", "k"), entry("user", "new", "k")} << "new";
        // Both user entries belong to the turn. The search starts from u2, the later one, so the
        // reply is a2 and not a1.
        QTest::newRow("assistant follows the newest user turn")
            << false << "k" << QList{entry("user", "u1", "k"), entry("assistant", "a1", std::nullopt),
                                     entry("user", "u2", "k:user"), entry("assistant", "a2", std::nullopt)} << "a2";
        // The reply to the older u1 must not be used for u2, so the message stays unbound.
        QTest::newRow("newest user turn without a reply yet")
            << false << "k" << QList{entry("user", "u1", "k"), entry("assistant", "a1", std::nullopt),
                                     entry("user", "u2", "k")} << "";
        // The entry carrying the key is taken, although a later assistant entry follows the same
        // user turn.
        QTest::newRow("assistant entry with its own key")
            << false << "k" << QList{entry("user", "u1", "k"), entry("assistant", "a1", "k"),
                                     entry("assistant", "a2", std::nullopt)} << "a1";
        QTest::newRow("other role never matches")
            << true << "k" << QList{entry("system", "s", "k")} << "";
        QTest::newRow("blank entry id changes nothing")
            << true << "k" << QList{entry("user", "  ", "k")} << "";
    }
    void binderMatches()
    {
        QFETCH(bool, isUser);
        QFETCH(QString, key);
        QFETCH(QList<ChatGatewayMessageIdentity>, history);
        QFETCH(QString, expectedEntry);
        // Starts without an entry id, so an empty expected value means that the binder left the
        // message unbound.
        ChatMessage message = assistant(key);
        if (isUser)
            message.role = ChatMessage::ChatRole::user;
        const auto bound = ChatMessageGatewayIdentityBinder::applying({message}, history);
        QCOMPARE(bound.size(), 1);
        QCOMPARE(bound.first().gatewayEntryId.value_or(QString()), expectedEntry);
        // Binding must not rewrite the local key, not even to add or remove the ":user" ending.
        QCOMPARE(bound.first().idempotencyKey, message.idempotencyKey);
    }
};

QTEST_GUILESS_MAIN(tst_ChatMessage)
#include "tst_ChatMessage.moc"
