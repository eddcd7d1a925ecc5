/*
 * Checks that SessionConversation::isUnchanged notices a difference anywhere between a stored and
 * a live conversation. Each row starts from the same base conversation, changes one thing in a
 * copy and states whether it still counts as unchanged.
 */
#include "Features/Sessions/SessionPersistence/SessionConversation.h"
#include "SessionFixtures.h"

#include <QTest>

using namespace SessionFixtures;

class tst_SessionConversation : public QObject
{
    Q_OBJECT

private slots:
    void changesAnywhereCount_data()
    {
        QTest::addColumn<QList<ChatMessage>>("live");
        QTest::addColumn<bool>("unchanged");
        const QList<ChatMessage> stored = baseConversation();
        QTest::newRow("identical") << stored << true;

        QList<ChatMessage> earlierReplyFinished = stored;
        // Changes the second of four messages, which a look at the last message or the count would
        // miss.
        earlierReplyFinished[1] = earlierReplyFinished[1].withTaskStatus(ChatMessage::TaskStatus::completed, "done");
        QTest::newRow("earlier reply finished") << earlierReplyFinished << false;

        QList<ChatMessage> sameLengthText = stored;
        // "done" and "bye!" both have four characters, so comparing lengths would not be enough.
        sameLengthText.last().content = QStringLiteral("bye!");
        QTest::newRow("last text changed, same length") << sameLengthText << false;

        QList<ChatMessage> newEvent = stored;
        newEvent.last().activityEvents.append(ChatActivityEvent(ChatActivityEvent::Kind::ranCommands, 1, {}, 0));
        QTest::newRow("activity event added") << newEvent << false;

        QTest::newRow("message added") << stored + QList<ChatMessage>{user("more")} << false;
    }
    void changesAnywhereCount()
    {
        QFETCH(QList<ChatMessage>, live);
        QFETCH(bool, unchanged);
        QCOMPARE(SessionConversation::isUnchanged(baseConversation(), live), unchanged);
    }

private:
    static QList<ChatMessage> baseConversation()
    {
        // Built once, so the row data and the check get the very same messages, with whatever ids
        // or times the builders put in them.
        static const QList<ChatMessage> conversation{
            user("hello"),
            reply("").withTaskStatus(ChatMessage::TaskStatus::background),
            user("again"),
            reply("done"),
        };
        return conversation;
    }
};

QTEST_GUILESS_MAIN(tst_SessionConversation)
#include "tst_SessionConversation.moc"
