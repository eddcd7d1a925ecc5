/*
 * Checks that an inbox hands frames to its callback in the order of the pushes, whether a frame is
 * short enough to be read at once or long enough to go to a worker. Frames are built as compact
 * chat JSON and pushed as text or as bytes, with a number as tag. The callback collects frame and
 * tag, and the helpers then tell from the variant whether a frame came out as a delta or as a
 * whole document. The last test destroys the inbox while a worker may still be busy.
 */
#include "Core/Gateway/GatewayInbox.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

QByteArray chatFrame(const QString &state, const QString &text)
{
    const QJsonObject message{{"role", "assistant"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}};
    return QJsonDocument(QJsonObject{{"type", "event"}, {"event", "chat"},
                                     {"payload", QJsonObject{{"state", state}, {"runId", "R"}, {"sessionKey", "agent:main:s"},
                                                             {"message", message}}}})
        .toJson(QJsonDocument::Compact);
}

// Twice the limit, so a frame built around it is over the limit whatever the JSON wrapping adds.
QString longText()
{
    return QString(2 * GatewayInbox::longFrameBytes, QLatin1Char('a'));
}

struct Delivered
{
    GatewayInbox::ReadFrame frame;
    quint64 tag = 0;
};

// Empty when the frame was read as a document, so comparing with a non-empty text also checks
// which form the frame was given.
QString deltaText(const Delivered &delivered)
{
    const auto *delta = std::get_if<GatewayDeltaFrameReader::Delta>(&delivered.frame);
    return delta ? delta->text : QString();
}

QString documentState(const Delivered &delivered)
{
    const auto *document = std::get_if<QJsonDocument>(&delivered.frame);
    return document ? document->object().value("payload").toObject().value("state").toString() : QString();
}

} // namespace

class tst_GatewayInbox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortFramesAreHandedOnAtOnce();
    void longFrameIsReadOnAWorkerAndKeepsItsPlace_data();
    void longFrameIsReadOnAWorkerAndKeepsItsPlace();
    void nothingIsHandedOnOnceTheInboxIsGone();
};

void tst_GatewayInbox::shortFramesAreHandedOnAtOnce()
{
    QList<Delivered> delivered;
    GatewayInbox inbox([&](const GatewayInbox::ReadFrame &frame, quint64 tag) { delivered.append({frame, tag}); });
    inbox.push(QString::fromUtf8(chatFrame("delta", "Hel")), 1);
    inbox.push(chatFrame("final", "Hello"), 2);
    QCOMPARE(delivered.size(), 2);
    QCOMPARE(deltaText(delivered[0]), QStringLiteral("Hel"));
    QCOMPARE(delivered[0].tag, 1u);
    QCOMPARE(documentState(delivered[1]), QStringLiteral("final"));
    QCOMPARE(delivered[1].tag, 2u);
}

// A long frame is read on a worker and the short frames behind it wait for
// it; all are handed on in the order they came. (A worker that ends before the
// push returns may hand them on at once, so only the order is checked.)
void tst_GatewayInbox::longFrameIsReadOnAWorkerAndKeepsItsPlace_data()
{
    QTest::addColumn<bool>("asText");
    QTest::addColumn<QString>("state");
    QTest::newRow("text delta") << true << "delta";
    QTest::newRow("binary delta") << false << "delta";
    QTest::newRow("text final") << true << "final";
}

void tst_GatewayInbox::longFrameIsReadOnAWorkerAndKeepsItsPlace()
{
    QFETCH(bool, asText);
    QFETCH(QString, state);
    QList<Delivered> delivered;
    GatewayInbox inbox([&](const GatewayInbox::ReadFrame &frame, quint64 tag) { delivered.append({frame, tag}); });
    const QByteArray longFrame = chatFrame(state, longText());
    if (asText)
        inbox.push(QString::fromUtf8(longFrame), 1);
    else
        inbox.push(longFrame, 1);
    // Both are short and would be handed on at once by themselves; behind an unfinished long frame
    // they have to queue.
    inbox.push(QString::fromUtf8(chatFrame("delta", "after")), 2);
    inbox.push(chatFrame("final", "done"), 3);

    // Runs the event loop until all three have come, since a worker's result may arrive through
    // it.
    QTRY_COMPARE(delivered.size(), 3);
    if (state == QLatin1String("delta"))
        QCOMPARE(deltaText(delivered[0]), longText());
    else
        QCOMPARE(documentState(delivered[0]), state);
    QCOMPARE(deltaText(delivered[1]), QStringLiteral("after"));
    QCOMPARE(documentState(delivered[2]), QStringLiteral("final"));
    QCOMPARE((QList<quint64>{delivered[0].tag, delivered[1].tag, delivered[2].tag}), (QList<quint64>{1, 2, 3}));

    // No event loop runs between this push and the count, so the inbox must be back to handing on
    // at once after its queue has drained.
    inbox.push(chatFrame("final", "again"), 4);
    QCOMPARE(delivered.size(), 4);
}

void tst_GatewayInbox::nothingIsHandedOnOnceTheInboxIsGone()
{
    int delivered = 0;
    auto inbox = std::make_unique<GatewayInbox>([&](const GatewayInbox::ReadFrame &, quint64) { ++delivered; });
    inbox->push(QString::fromUtf8(chatFrame("delta", longText())), 1);
    // A worker that finished before the await may hand the frame on at once.
    const int deliveredBeforeTheEnd = delivered;
    inbox.reset();
    // The worker has to end first; whatever it posted is then in the queue that the next line
    // empties.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(delivered, deliveredBeforeTheEnd);
}

QTEST_GUILESS_MAIN(tst_GatewayInbox)
#include "tst_GatewayInbox.moc"
