/*
 * Sends message objects through ChatMessage::fromJson and through ChatSessionFileReader, and
 * compares what each writes back with what was read. The message helper supplies the object and
 * chatFile wraps it into a complete chat for the reader. A separate test changes a copied message
 * and checks that the original keeps its values.
 */
#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionFileReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// A message keeps its optional fields in their own null state and what most
// messages lack behind a shared pointer: read from a chat file, by the file
// reader's quick path or the JSON one, every message writes back the keys it
// was read with, a present empty text staying apart from an absent one.
class tst_ChatMessageFields : public QObject
{
    Q_OBJECT

    static QJsonObject message(const QJsonObject &fields)
    {
        // These six keys are written even when nothing optional is set, so the row without extra
        // fields has to come back as exactly this object.
        QJsonObject object{{"id", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
                           {"role", "assistant"},
                           {"content", "hi"},
                           {"attachments", QJsonArray()},
                           {"taskStatus", "completed"},
                           {"activityEvents", QJsonArray()}};
        // Inserting replaces an existing key, so a row can also override a default such as the
        // empty attachments.
        for (auto it = fields.begin(); it != fields.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }

    // The chat around the message comes from ChatSession itself, but the message is put in as raw
    // JSON. It therefore reaches the reader without having passed through ChatMessage, which could
    // have changed its keys.
    static QByteArray chatFile(const QJsonObject &messageObject)
    {
        ChatSession session;
        session.id = QUuid::createUuid();
        session.agentId = QStringLiteral("main");
        session.title = QStringLiteral("Chat");
        session.createdAt = session.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        QJsonObject object = session.toJson();
        object.insert("messages", QJsonArray{messageObject});
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

private slots:
    void messagesWriteBackWhatTheyWereReadWith_data()
    {
        QTest::addColumn<QJsonObject>("written");
        QTest::newRow("no optional field") << message({});
        QTest::newRow("empty agent and emoji") << message({{"agentId", ""}, {"agentEmoji", ""}});
        // Uses the event's own serialisation, so the row does not depend on how an event is laid
        // out in JSON.
        const QJsonObject event = ChatActivityEvent(ChatActivityEvent::Kind::readFiles, 2, {"a.md", "b.md"}, 0).toJson();
        // Text that a decoder could easily rewrite has to survive unchanged, such as the `%20` in
        // the attachment URL and the dates without milliseconds.
        QTest::newRow("every field")
            << message({{"agentId", "main"},
                        {"agentEmoji", "🦊"},
                        {"scrollTargetId", "0F4E2A1B-0000-4000-8000-000000000001"},
                        {"timestamp", "2026-03-01T09:00:00Z"},
                        {"completedAt", "2026-03-01T09:00:05Z"},
                        {"gatewayEntryId", "e1"},
                        {"idempotencyKey", "k1"},
                        {"attachments", QJsonArray{"file:///tmp/a%20b.png"}},
                        {"activityEvents", QJsonArray{event}}});
    }

    void messagesWriteBackWhatTheyWereReadWith()
    {
        QFETCH(QJsonObject, written);
        // The decoded message serves twice: it must write back the same JSON, and it is the
        // reference for the message from the file reader.
        const auto decoded = ChatMessage::fromJson(written);
        QVERIFY(decoded);
        QCOMPARE(decoded->toJson(), written);

        const auto session = ChatSessionFileReader::read(chatFile(written));
        QVERIFY(session && session->messages.size() == 1);
        QCOMPARE(session->messages.first().toJson(), written);
        // Compares the messages themselves as well, so that the two ways of reading agree in what
        // equality covers and not just in their JSON.
        QCOMPARE(session->messages.first(), *decoded);
    }

    // Copies share the rarely set parts until one of them changes.
    void aChangedCopyLeavesTheOriginalAsItWas()
    {
        ChatMessage original;
        original.agentEmoji = QStringLiteral("🦊");
        original.activityEvents = {ChatActivityEvent(ChatActivityEvent::Kind::ranCommands, 1, {}, 0)};
        ChatMessage copy = original;
        QCOMPARE(copy, original);
        // The copy is changed in two ways, by appending to a list and by writing through the
        // dereferenced optional. Either one must separate it from the original before the change
        // takes effect.
        copy.activityEvents.append(ChatActivityEvent(ChatActivityEvent::Kind::readFiles, 1, {}, 1));
        *copy.agentEmoji = QStringLiteral("🐻");
        QCOMPARE(original.activityEvents.size(), 1);
        QCOMPARE(*original.agentEmoji, QStringLiteral("🦊"));
        QVERIFY(copy != original);
        copy.activityEvents.clear();
        QVERIFY(copy.activityEvents.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ChatMessageFields)
#include "tst_ChatMessageFields.moc"
