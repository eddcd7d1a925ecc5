/*
 * Checks how chats and their index are turned into bytes and read back, and the title, filter and
 * search rules around them. Both kinds of file can be read directly from the bytes, which may give
 * nothing, or through QJsonDocument. The helpers indexReadAsJson and sessionReadAsJson are the
 * yardstick: table rows feed altered bytes to the direct reader and to ChatSessionDisk, and the
 * disk result must equal the yardstick's whichever path was taken. Many rows replace known text in
 * encoded fixtures, so fixture values and rows have to change together.
 */
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Models/ChatSessionListFilter.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Models/ChatSessionSearch.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Features/Sessions/Services/ChatSessionFileReader.h"
#include "Features/Sessions/Services/ChatSessionIndexReader.h"
#include "Platform/IsoDateText.h"
#include "SessionFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <limits>

using namespace SessionFixtures;

namespace {
QStringList topLevelKeysInFileOrder(const QByteArray &json)
{
    // QJsonObject sorts anyway; read the order from the bytes themselves.
    QStringList keys;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString &key : object.keys())
        keys.append(key);
    // indexOf finds the first match at any depth, so a key that messages also use, such as id,
    // gets its right position only while it stands before messages in the file. The sorted key
    // order gives that: id comes before messages, and the nested ones follow.
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        return json.indexOf("\"" + a.toUtf8() + "\":") < json.indexOf("\"" + b.toUtf8() + "\":");
    });
    return keys;
}

// An index read the general way: the JSON document, then entry by entry.
ChatSessionDisk::IndexRead indexReadAsJson(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isArray())
        return {{}, true};
    ChatSessionDisk::IndexRead read;
    for (const QJsonValue &value : document.array()) {
        // One bad entry costs only itself. For a good, a bad and a good entry the result holds two
        // entries in file order and damaged is true.
        if (auto entry = ChatSessionMetadata::fromJson(value))
            read.entries.append(*entry);
        else
            read.damaged = true;
    }
    return read;
}

// A chat file read the general way: the JSON document, then the session.
std::optional<ChatSession> sessionReadAsJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    auto session = ChatSession::fromJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
    return session ? std::optional(*session) : std::nullopt;
}

// Every field a message can have, in forms that need escapes and UTF-8.
ChatSession fullSession()
{
    // Brackets, braces, quotes and a final backslash inside strings lead astray any reader that
    // looks for the end of an array by counting brackets without following strings and their
    // escapes.
    ChatSession chat = session(QStringLiteral("main"), QStringLiteral("Brackets ]} and \"quotes\" \\"), 5);
    chat.gatewaySessionId = QStringLiteral("gw-1");
    chat.projectId = QStringLiteral("p1");
    ChatMessage question = user(QStringLiteral("Café \"quoted\" a/b \\ tab\t line\n \u0001 日本 😀"));
    question.timestamp = at(1);
    question.attachments = {QUrl(QStringLiteral("file:///tmp/a%20b.png"))};
    ChatMessage answer = reply(QStringLiteral("```\n{\"x\": [1, 2]}\n```"));
    answer.agentId = QStringLiteral("main");
    answer.agentEmoji = QStringLiteral("🦊");
    answer.taskStatus = ChatMessage::TaskStatus::timedOut;
    answer.scrollTargetId = question.id;
    answer.timestamp = at(2);
    answer.completedAt = at(3);
    answer.gatewayEntryId = QStringLiteral("entry-7");
    answer.idempotencyKey = QStringLiteral("key-7");
    answer.activityEvents = {ChatActivityEvent(ChatActivityEvent::Kind::readFiles, 2, {"a ]}.cpp", "b\".h"}, 0)};
    chat.messages = {question, answer, reply(QString())};
    return chat;
}

ChatSessionMetadata fullEntry()
{
    ChatSessionMetadata entry;
    entry.id = QUuid::createUuid();
    entry.agentId = QStringLiteral("main");
    entry.title = QStringLiteral("Café \"quoted\" a/b \\ tab\t line\n \u0001 日本 😀");
    entry.createdAt = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC);
    entry.updatedAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0), Qt::UTC);
    entry.messageCount = 123456789012345;
    entry.isPinned = true;
    entry.projectId = QStringLiteral("p1");
    entry.projectRoot = QStringLiteral("/work/p1");
    entry.projectDisplayName = QString();
    return entry;
}
}

// Qt Test runs a slot once for each row added by the slot of the same name with _data at the end,
// and a slot without such a partner once. A failed QVERIFY or QCOMPARE returns from the slot, so
// the lines after it may rely on what it checked, for instance by dereferencing an optional.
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
        // Trimming takes tabs, spaces and the no-break space but leaves a carriage return, as the
        // next row shows. QString::trimmed would not do here, because it strips the carriage
        // return as well.
        QTest::newRow("tabs and blanks trimmed")
            << QList<ChatMessage>{user(QStringLiteral("\t  hi there \u00a0"))} << QStringLiteral("hi there");
        QTest::newRow("carriage return kept") << QList<ChatMessage>{user(QStringLiteral("hi\r"))} << QStringLiteral("hi\r");
        QTest::newRow("exactly 30") << QList<ChatMessage>{user(thirty)} << thirty;
        QTest::newRow("31 cut to 30 and ellipsis")
            << QList<ChatMessage>{user(thirty + QStringLiteral("b"))} << thirty + QStringLiteral("…");
        // Three emoji joined by two zero-width joiners are one visible character of 8 UTF-16
        // units. The input of 31 has 248 units and must be cut to 30 families, 240 units, plus the
        // ellipsis; a cut after 30 units would keep three families and split the fourth.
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
        // QJsonDocument writes a slash as it is, so the escaped one must come from
        // ChatSessionCoding::encode. Code that writes such bytes itself, as the index encoder
        // does, has to escape the slash as well, or the two would no longer match byte for byte.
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
        // The 250 ms are lost in writing, not refused in reading: the file holds whole seconds,
        // and at(5) comes back. A date that carries a fraction in the file itself makes the
        // session unreadable, as the rows after this test show.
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

    // Each row spoils one key of an otherwise good session, and one bad key is enough to refuse
    // the whole. An Undefined value means that the key is removed, since JSON has no such value.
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
        // An optional key may be absent or null, but a value of another type is an error and is
        // not read as absent.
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

    // The index is written straight to bytes: they must be the bytes the JSON
    // form of its entries gives, and read back as the JSON way reads those.
    void indexBytesAreTheJsonBytes_data()
    {
        QTest::addColumn<QList<ChatSessionMetadata>>("entries");
        const ChatSessionMetadata base = fullEntry();
        auto with = [&](auto change) {
            ChatSessionMetadata entry = base;
            change(entry);
            return QList<ChatSessionMetadata>{entry};
        };
        auto titled = [&](const QString &title) { return with([&](ChatSessionMetadata &entry) { entry.title = title; }); };
        auto dated = [&](const QDateTime &date) {
            return with([&](ChatSessionMetadata &entry) { entry.createdAt = entry.updatedAt = date; });
        };
        QString ascii;
        for (char16_t unit = 0; unit < 0x80; ++unit)
            ascii.append(QChar(unit));
        QString everyUnit;
        // The counter is 32 bits wide because a 16-bit one would wrap from 0xffff to 0 and the
        // loop would never end. Without the 2,048 surrogates, which mean nothing alone, 63,360
        // units remain; lone surrogates have rows of their own.
        for (char32_t unit = 0x80; unit <= 0xffff; ++unit) {
            if (!QChar::isSurrogate(unit))
                everyUnit.append(QChar(char16_t(unit)));
        }
        ChatSessionMetadata plain = base;
        plain.id = QUuid();
        plain.title = QStringLiteral("Plain");
        plain.isPinned = false;
        plain.isArchived = true;
        plain.projectId.reset();
        plain.projectRoot.reset();
        plain.projectDisplayName.reset();
        QTest::newRow("none") << QList<ChatSessionMetadata>{};
        QTest::newRow("full and plain") << QList<ChatSessionMetadata>{base, plain, base};
        QTest::newRow("empty texts") << with([](ChatSessionMetadata &entry) {
            entry.agentId = entry.title = QString();
            entry.projectId = entry.projectRoot = entry.projectDisplayName = QString();
        });
        QTest::newRow("every ASCII unit") << titled(ascii);
        QTest::newRow("every other BMP unit") << titled(everyUnit);
        QTest::newRow("pairs") << titled(QStringLiteral("😀 𝄞 \U0010ffff"));
        // A surrogate without its partner has no valid UTF-8 form, so the direct encoder needs a
        // rule for it that gives the same bytes as the JSON form. The text after it must come out
        // right too, here a b and a slash that needs its escape.
        QTest::newRow("lone high surrogate") << titled(QStringLiteral("a") + QChar(0xd83d) + QStringLiteral("b/"));
        QTest::newRow("lone low surrogate at the end") << titled(QStringLiteral("a/") + QChar(0xde00));
        QTest::newRow("high surrogate at the end") << titled(QStringLiteral("a") + QChar(0xd83d));
        QTest::newRow("pair reversed") << with([](ChatSessionMetadata &entry) {
            entry.projectRoot = QString(QChar(0xde00)) + QChar(0xd83d);
        });
        QTest::newRow("lone surrogate between entries")
            << QList<ChatSessionMetadata>{plain, titled(QString(QChar(0xdfff))).first(), plain};
        // 2^53 + 1 is 9007199254740993, the first positive whole number a double cannot hold: a
        // count that passed through a double would come out as 9007199254740992. The two ends of
        // qint64 show that the sign and all 19 digits are written.
        for (const qint64 count : {qint64(0), qint64(-1), (qint64(1) << 53) + 1, std::numeric_limits<qint64>::max(),
                                   std::numeric_limits<qint64>::min()})
            QTest::addRow("count %lld", static_cast<long long>(count))
                << with([&](ChatSessionMetadata &entry) { entry.messageCount = count; });
        QTest::newRow("milliseconds") << dated(QDateTime(QDate(2025, 6, 1), QTime(8, 0, 0, 999), Qt::UTC));
        // This moment is 500 ms before the epoch. Dividing -500 by 1000 with C++ integers gives 0,
        // hence 1970-01-01T00:00:00, while dropping the fraction from the clock time leaves
        // 1969-12-31T23:59:59; both encoders have to agree.
        QTest::newRow("milliseconds before 1970") << dated(QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 500), Qt::UTC));
        // The offset is 19,800 seconds, +05:30, so 01:00 on 1 January 2025 is 19:30 on 31 December
        // 2024 in UTC: the conversion changes day, month and year.
        QTest::newRow("offset") << dated(QDateTime(QDate(2025, 1, 1), QTime(1, 0), QTimeZone(5 * 3600 + 1800)));
        QTest::newRow("local") << dated(QDateTime(QDate(2025, 7, 1), QTime(12, 30, 15, 100), Qt::LocalTime));
        QTest::newRow("zone") << dated(QDateTime(QDate(2025, 3, 30), QTime(3, 30), QTimeZone("Europe/Berlin")));
        QTest::newRow("invalid") << dated(QDateTime());
        QTest::newRow("year 5") << dated(QDateTime(QDate(5, 1, 1), QTime(0, 0), Qt::UTC));
        QTest::newRow("year 9999") << dated(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
        // Converted to UTC this is 01:00 on 1 January of year 10000, a five-digit year that does
        // not fit the usual 20-character form.
        QTest::newRow("into year 10000") << dated(QDateTime(QDate(9999, 12, 31), QTime(23, 0), QTimeZone(-2 * 3600)));
        QTest::newRow("year before 1") << dated(QDateTime(QDate(-1, 12, 31), QTime(12, 0), Qt::UTC));
    }
    void indexBytesAreTheJsonBytes()
    {
        QFETCH(QList<ChatSessionMetadata>, entries);
        QJsonArray array;
        for (const ChatSessionMetadata &entry : entries)
            array.append(entry.toJson());
        const QByteArray expected = ChatSessionCoding::encode(array);
        const QByteArray bytes = ChatSessionDisk::encodeEntries(entries);
        QCOMPARE(bytes, expected);
        const ChatSessionDisk::IndexRead asJson = indexReadAsJson(expected);
        // Nothing is compared when the direct reader gives up, since it is allowed to. readIndex
        // below has no such freedom and must match the JSON reading in any case, damage included.
        if (const auto direct = ChatSessionIndexReader::read(bytes))
            QCOMPARE(*direct, asJson.entries);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("index.json"));
        QVERIFY(ChatSessionDisk::writePrivateFile(path, bytes).has_value());
        const ChatSessionDisk::IndexRead read = ChatSessionDisk::readIndex(path);
        QCOMPARE(read.entries, asJson.entries);
        QCOMPARE(read.damaged, asJson.damaged);
    }

    // The index is read straight from its bytes when the store wrote it, and
    // whatever that reading does not take goes the JSON way: both ways must
    // give the same entries and the same verdict on damage.
    void indexReadsAsTheJsonWayReadsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readDirectly");
        const ChatSessionMetadata full = fullEntry();
        ChatSessionMetadata plain = full;
        plain.id = QUuid::createUuid();
        plain.title = QStringLiteral("Plain");
        plain.messageCount = 0;
        plain.isPinned = false;
        plain.projectId.reset();
        plain.projectRoot.reset();
        plain.projectDisplayName.reset();
        const QByteArray written = ChatSessionDisk::encodeEntries({full, plain});
        const QByteArray one = ChatSessionDisk::encodeEntries({plain});
        // replace changes every match, so the text must be unique in the one plain entry. That
        // holds for the createdAt text because updatedAt has a different date.
        auto withPlain = [&](const QByteArray &from, const QByteArray &to) {
            QByteArray bytes = one;
            // A text that is not found would leave the bytes as they were, and the row would then
            // test the intact index under a wrong name, so the run is stopped.
            if (!bytes.contains(from))
                qFatal("the fixture holds no %s", from.constData());
            return bytes.replace(from, to);
        };
        QTest::newRow("as the store writes it") << written << true;
        QJsonArray array;
        array.append(full.toJson());
        QTest::newRow("indented") << QJsonDocument(array).toJson(QJsonDocument::Indented) << true;
        QTest::newRow("empty") << QByteArray(" [ ] ") << true;
        QTest::newRow("null optional")
            << withPlain("\"messageCount\"", "\"projectRoot\":null,\"messageCount\"") << true;
        QTest::newRow("lower-case id") << withPlain(ChatSessionCoding::uuidText(plain.id).toUtf8(),
                                                    plain.id.toString(QUuid::WithoutBraces).toUtf8()) << true;
        const QByteArray idText = ChatSessionCoding::uuidText(plain.id).toUtf8();
        QTest::newRow("escaped id digit") << withPlain(idText, "\\u00" + QByteArray::number(idText[0], 16) + idText.mid(1))
                                          << true;
        QTest::newRow("escaped date digit")
            << withPlain(ChatSessionCoding::dateText(plain.createdAt).toUtf8(), "\\u0032024-01-01T10:00:00Z") << true;
        QTest::newRow("id and escaped newline") << withPlain(idText, idText + "\\n") << true;
        QTest::newRow("raw mark leading the title") << withPlain("\"Plain\"", "\"\xEF\xBB\xBFPlain\"") << true;
        QTest::newRow("escaped mark leading the title") << withPlain("\"Plain\"", "\"\\ufeffPlain\"") << true;
        // False says only that the direct reader gives up; whether the index counts as damaged is
        // for indexReadAsJson to tell. An escaped pair is correct JSON, so readIndex must still
        // deliver this entry, while a count of 1.5 costs the entry and marks the index as damaged.
        QTest::newRow("escaped surrogate pair") << withPlain("\"Plain\"", "\"\\ud83d\\ude00\"") << false;
        QTest::newRow("cut UTF-8") << withPlain("\"Plain\"", "\"Plain\xc3\"") << false;
        QTest::newRow("unknown key") << withPlain("\"title\"", "\"extra\":1,\"title\"") << false;
        QTest::newRow("duplicate key") << withPlain("\"title\"", "\"title\":\"x\",\"title\"") << false;
        QTest::newRow("missing key") << withPlain("\"isPinned\":false,", "") << false;
        QTest::newRow("null title") << withPlain("\"title\":\"Plain\"", "\"title\":null") << false;
        QTest::newRow("fraction") << withPlain("\"messageCount\":0", "\"messageCount\":1.5") << false;
        QTest::newRow("whole fraction") << withPlain("\"messageCount\":0", "\"messageCount\":2.0") << false;
        QTest::newRow("exponent") << withPlain("\"messageCount\":0", "\"messageCount\":1e3") << false;
        // Sixteen digits are more than the direct reader takes, although this number is still
        // exact as a double; the fifteen digits of the count in fullEntry are read directly.
        QTest::newRow("sixteen digits") << withPlain("\"messageCount\":0", "\"messageCount\":1000000000000000") << false;
        QTest::newRow("leading zero") << withPlain("\"messageCount\":0", "\"messageCount\":07") << false;
        // ISO 8601 lets 24:00:00 stand for the end of a day; Qt reads it as 00:00:00 on 2 January,
        // and the direct reader has to arrive at the same date.
        QTest::newRow("24:00") << withPlain(ChatSessionCoding::dateText(plain.createdAt).toUtf8(), "2024-01-01T24:00:00Z")
                               << true;
        QTest::newRow("date with fraction")
            << withPlain(ChatSessionCoding::dateText(plain.createdAt).toUtf8(), "2024-01-01T10:00:00.5Z") << false;
        QTest::newRow("trailing comma") << QByteArray(one).insert(one.size() - 1, ",") << false;
        QTest::newRow("garbage after") << one + "x" << false;
        QTest::newRow("object") << QByteArray("{}") << false;
    }
    void indexReadsAsTheJsonWayReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readDirectly);
        // Without this check a reader that always gave up would pass, because readIndex falls back
        // to the JSON way and the comparison below sees only the result.
        QCOMPARE(ChatSessionIndexReader::read(bytes).has_value(), readDirectly);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("index.json"));
        QVERIFY(ChatSessionDisk::writePrivateFile(path, bytes).has_value());
        const ChatSessionDisk::IndexRead read = ChatSessionDisk::readIndex(path);
        const ChatSessionDisk::IndexRead expected = indexReadAsJson(bytes);
        QCOMPARE(read.entries, expected.entries);
        QCOMPARE(read.damaged, expected.damaged);
    }

    // A chat file's messages are read straight from its bytes when the store
    // wrote them; a message in any other form, and the keys around the
    // messages, go the JSON way. Whatever way, the chat read must be the one
    // the JSON way reads, or fail where it fails.
    void sessionFileReadsAsTheJsonWayReadsIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readDirectly");
        const ChatSession full = fullSession();
        const QByteArray written = QJsonDocument(full.toJson()).toJson(QJsonDocument::Compact);
        const QByteArray firstId = ChatMessage::uuidText(full.messages.first().id).toUtf8();
        // Only the first match is replaced, unlike in the index rows. Keys are written in sorted
        // order, so for "id": that is the chat's own key, and for "content": the first message's.
        // The first message's id also stands in the answer's scrollTargetId, which keeps its old
        // text.
        auto with = [&](const QByteArray &from, const QByteArray &to) {
            QByteArray bytes = written;
            if (!bytes.contains(from))
                qFatal("the fixture holds no %s", from.constData());
            return bytes.replace(bytes.indexOf(from), from.size(), to);
        };
        ChatSession empty = full;
        empty.messages.clear();
        QTest::newRow("as the store writes it") << written << true;
        QTest::newRow("indented") << QJsonDocument(full.toJson()).toJson(QJsonDocument::Indented) << true;
        QTest::newRow("no messages") << QJsonDocument(empty.toJson()).toJson(QJsonDocument::Compact) << true;
        QTest::newRow("lower-case id") << with(firstId, firstId.toLower()) << true;
        // True does not mean that each message was read from its bytes: one in an unexpected form
        // is handed to the JSON way alone, and the file reader still gives a whole chat. The index
        // reader, by contrast, gives up altogether on an unknown or repeated key.
        QTest::newRow("unknown message key") << with("\"content\":", "\"extra\":{\"a\":[\"]\"]},\"content\":") << true;
        QTest::newRow("null in a message") << with("\"content\":", "\"agentId\":null,\"content\":") << true;
        QTest::newRow("repeated message key") << with("\"content\":", "\"content\":\"x\",\"content\":") << true;
        QTest::newRow("escaped surrogate pair") << with("\"gw-1\"", "\"\\ud83d\\ude00\"") << true;
        QTest::newRow("escaped surrogate pair in a message")
            << with("\"content\":\"", "\"content\":\"\\ud83d\\ude00") << true;
        QTest::newRow("unknown top key") << with("\"id\":", "\"zzz\":[{\"]\":\"}\"}],\"id\":") << true;
        // What the JSON reader does with a leading mark written raw: gone
        // from a string without escapes, kept in one with an escape.
        QTest::newRow("raw mark leading a message without escapes")
            << with("\"content\":\"\"", "\"content\":\"\xEF\xBB\xBFplain\"") << true;
        // The literal is split because C, a and f are hexadecimal digits and would otherwise be
        // read as part of the \xBF escape.
        QTest::newRow("raw mark leading a message with escapes")
            << with("\"content\":\"Caf", "\"content\":\"\xEF\xBB\xBF" "Caf") << true;
        QTest::newRow("raw mark leading the title") << with("\"title\":\"", "\"title\":\"\xEF\xBB\xBF") << true;
        // 1,024 levels is the JSON reader's limit for the whole file: a
        // message nests three levels into it.
        const auto nested = [](int depth) { return "\"extra\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + ","; };
        // The file's object, the messages array and the message make three levels, so 1,021 more
        // reach 1,024 and 1,022 reach 1,025. A message parsed alone would start at one level and
        // let the second through, which the whole-file parse refuses; the direct way has to count
        // from the top of the file.
        QTest::newRow("a message at the depth limit") << with("\"content\":", nested(1021) + "\"content\":") << true;
        QTest::newRow("a message past the depth limit") << with("\"content\":", nested(1022) + "\"content\":") << false;
        QTest::newRow("bad message id") << with(firstId, "not-a-uuid") << false;
        QTest::newRow("unknown role") << with("\"role\":\"user\"", "\"role\":\"robot\"") << false;
        QTest::newRow("cut UTF-8") << with("日本", "\xe6\x97") << false;
        QTest::newRow("bad top key value") << with("\"title\":", "\"title\":7,\"x\":") << false;
        QTest::newRow("message not an object") << with("[{\"activityEvents\"", "[7,{\"activityEvents\"") << false;
        // Two messages arrays are left to the JSON way, while a key repeated inside a message is
        // no reason to give up on the file.
        QTest::newRow("messages twice") << with("\"messages\":", "\"messages\":[],\"messages\":") << false;
        QTest::newRow("messages missing") << with("\"messages\":", "\"other\":") << false;
        QTest::newRow("trailing comma") << with("}],\"projectId\"", "},],\"projectId\"") << false;
        QTest::newRow("garbage after") << written + "x" << false;
        QTest::newRow("array") << QByteArray("[]") << false;
    }
    void sessionFileReadsAsTheJsonWayReadsIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readDirectly);
        QCOMPARE(ChatSessionFileReader::read(bytes).has_value(), readDirectly);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("chat.json"));
        QVERIFY(ChatSessionDisk::writePrivateFile(path, bytes).has_value());
        const ChatSessionDisk::SessionRead read = ChatSessionDisk::readSession(path);
        const std::optional<ChatSession> expected = sessionReadAsJson(bytes);
        QCOMPARE(read.session.has_value(), expected.has_value());
        // Where no session is expected, the file was still there and could be opened, so the
        // failure has to be reported as Undecodable and not as some other kind.
        if (expected)
            QVERIFY(*read.session == *expected);
        else
            QCOMPARE(read.failure, ChatSessionDisk::ReadFailure::Undecodable);
    }

    // A title or a message the user starts with U+FEFF keeps it through the
    // store: in the index and the chat file, read straight or the JSON way.
    void aLeadingMarkIsKeptOnEveryPath()
    {
        const QString marked = QString(QChar(0xfeff)) + QStringLiteral("Notes");
        ChatSession chat = session(QStringLiteral("main"), marked, 1);
        chat.messages.first().content = marked;
        ChatSessionMetadata entry = fullEntry();
        entry.title = marked;

        const QByteArray file = ChatSessionCoding::encode(chat.toJson());
        // The encoder writes U+FEFF as an escape. A raw mark at the start of a string without
        // escapes is dropped by the JSON reader, so the raw form would lose it here, where the
        // text is just the mark and Notes.
        QVERIFY(!file.contains("\xEF\xBB\xBF"));
        const auto direct = ChatSessionFileReader::read(file);
        const auto asJson = sessionReadAsJson(file);
        QVERIFY(direct && asJson);
        QCOMPARE(direct->title, marked);
        QCOMPARE(asJson->title, marked);
        QCOMPARE(direct->messages.first().content, marked);
        QCOMPARE(asJson->messages.first().content, marked);

        const QByteArray index = ChatSessionDisk::encodeEntries({entry});
        QVERIFY(!index.contains("\xEF\xBB\xBF"));
        const auto directIndex = ChatSessionIndexReader::read(index);
        QVERIFY(directIndex);
        QCOMPARE(directIndex->first().title, marked);
        QCOMPARE(indexReadAsJson(index).entries.first().title, marked);
    }

    // Ids and dates are read by hand in their usual form; every text must
    // read as the canonical pattern and the ISO reader read it.
    void idsAndDatesReadAsThePatternsReadThem_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"2024-02-29T23:59:59Z", "2023-02-29T10:00:00Z", "2024-01-01T24:00:00Z",
                                 "1900-02-29T00:00:00Z", "2000-02-29T12:00:00Z", "2024-04-31T00:00:00Z",
                                 "2024-12-31T23:60:00Z", "0001-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
                                 "1969-12-31T23:59:59Z",
                                 "2024-06-30T23:59:60Z", "0000-01-01T00:00:00Z", "2024-13-01T00:00:00Z",
                                 "2024-01-01T10:00:00Z\n", "2024-01-01 10:00:00Z", "2024-1-01T10:00:00Z",
                                 "2024-01-01T10:00:00+01:00"})
            QTest::newRow(text) << QString::fromUtf8(text);
        // Without the Unicode option \d matches only ASCII digits, so this digit must not pass for
        // a 2, though QChar::isDigit would accept it.
        QTest::newRow("full-width digit") << QStringLiteral("２024-01-01T10:00:00Z");
        const QString id = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        QTest::newRow("id") << id;
        QTest::newRow("upper-case id") << id.toUpper();
        QTest::newRow("id and newline") << id + QStringLiteral("\n");
        QTest::newRow("id with braces") << QStringLiteral("{") + id + QStringLiteral("}");
        QTest::newRow("id with a letter past f") << QString(id).replace(0, 1, QStringLiteral("g"));
        // The dash and the d change places at positions 8 and 9. The length stays 36 and every
        // character is allowed in an id, so only a check of positions refuses it.
        QTest::newRow("id with the dash moved") << QString(id).replace(8, 2, QStringLiteral("d-"));
    }
    void idsAndDatesReadAsThePatternsReadThem()
    {
        QFETCH(QString, text);
        const QRegularExpression datePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
        std::optional<QDateTime> date;
        // The pattern comes first because Qt::ISODate also reads other forms, such as one with
        // +01:00. isValid then sorts out dates that fit the pattern but do not exist, such as
        // 2023-02-29.
        if (datePattern.match(text).hasMatch()) {
            if (const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate); parsed.isValid())
                date = parsed.toUTC();
        }
        const auto read = ChatSessionCoding::dateFromText(text);
        QCOMPARE(read.has_value(), date.has_value());
        if (date) {
            QCOMPARE(*read, *date);
            // QDateTime compares moments, so a local time could equal the expected UTC value; the
            // time spec has to be compared on its own.
            QCOMPARE(read->timeSpec(), date->timeSpec());
        }
        // The $ also matches before a last newline, so an id followed by one still counts as an id
        // here, and uuidFromText has to do the same.
        const QRegularExpression idPattern(
            QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
        const std::optional<QUuid> id = idPattern.match(text).hasMatch() ? std::optional(QUuid::fromString(text))
                                                                          : std::nullopt;
        QCOMPARE(ChatSessionCoding::uuidFromText(text), id);
        // The index reader reads its bytes first, then the text where they give nothing.
        const QByteArray bytes = text.toUtf8();
        const auto idFromBytes = ChatSessionCoding::uuidFromText(QByteArrayView(bytes));
        // The byte version takes exactly 36 characters. The id with a newline has 37, so it is an
        // id as text but gives nothing from its bytes.
        QCOMPARE(idFromBytes.has_value(), id.has_value() && text.size() == 36);
        if (idFromBytes)
            QCOMPARE(*idFromBytes, *id);
        // This check goes one way: the byte reader may give nothing for a date that the text
        // reader accepts, but a date it does give must be valid and the same.
        if (const auto fromBytes = IsoDateText::fromFixedUtcText(QByteArrayView(bytes))) {
            QVERIFY(date.has_value());
            QCOMPARE(*fromBytes, *date);
            QCOMPARE(fromBytes->timeSpec(), date->timeSpec());
        }
    }

    void listFilterRawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("filter");
        QTest::newRow("active") << "active" << int(ChatSessionListFilter::Active);
        QTest::newRow("archived") << "archived" << int(ChatSessionListFilter::Archived);
        QTest::newRow("all") << "all" << int(ChatSessionListFilter::All);
        // -1 stands for text that names no filter. Matching is exact, so a single capital letter
        // is enough to fail.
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
        // newer and tie share the value 5, and the expected result that holds both has them in the
        // order of this list, newer first.
        const QList<ChatSessionMetadata> items{older, newer, pinnedOld, archived, tie};

        auto ids = [](const QList<ChatSessionMetadata> &list) {
            QList<QUuid> result;
            for (const auto &item : list)
                result.append(item.id);
            return result;
        };
        // The query is trimmed and matched without regard to case. The pinned chat comes first
        // although it is the oldest, the others follow from newest to oldest, and the archived one
        // is left out although its title matches.
        QCOMPARE(ids(ChatSessionSearch::search(items, " Paris\n", false, ChatSessionListFilter::Active)),
                 (QList<QUuid>{pinnedOld.id, newer.id, older.id}));
        QCOMPARE(ids(ChatSessionSearch::search(items, "", false, ChatSessionListFilter::Active)),
                 (QList<QUuid>{pinnedOld.id, newer.id, tie.id, older.id}));
        QCOMPARE(ids(ChatSessionSearch::search(items, "", false, ChatSessionListFilter::Archived)),
                 (QList<QUuid>{archived.id}));
        // With true as the third argument the Archived filter no longer narrows the result: it
        // gave one chat above, but here all five come back.
        QCOMPARE(ChatSessionSearch::search(items, "", true, ChatSessionListFilter::Archived).size(), 5);
    }
};

QTEST_GUILESS_MAIN(tst_ChatSessionFiles)
#include "tst_ChatSessionFiles.moc"
