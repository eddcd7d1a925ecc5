/*
 * Runs ChannelConfigEditor on a JSON file in a temporary folder and checks what is on disk
 * afterwards. Each run starts without a file: init() removes it, seed() writes the starting
 * content and onDisk() reads the result back. For edits that succeed, the tables hold the channels
 * object expected, compared whole, so a lost or an extra key fails. For edits that are refused,
 * the raw bytes are compared, because a parsed compare would miss a mere rewrite and cannot tell
 * broken content from an empty object.
 */
#include "Features/Channels/Services/ChannelConfigEditor.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Objects made this way compare by content, so key order and line breaks in the tables do not
// matter. Text that does not parse gives an empty object without a warning; take care when editing
// an expected value.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Only the owner may read or write it (mode 0600).
bool isOwnerOnly(const QString &path)
{
    // Qt also reports separate flags for the current user. They are masked out here, or the exact
    // compare below would fail on a file with the right mode.
    constexpr auto modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                              | QFile::ExeOther;
    return (QFile::permissions(path) & modeBits) == (QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// The channel entries the app writes into the core's configuration file.
class tst_ChannelConfigEditor : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString configPath() const { return m_dir.filePath(u"orvane.json"_s); }

    // A failing QVERIFY leaves only this helper; the test is marked as failed but its caller goes
    // on. The file is closed on return, so the content is on disk before the editor opens it.
    void seed(const QByteArray &content) const
    {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A missing file, broken JSON and a root that is not an object all come back as an empty
    // object, so this suits only tests that expect a valid file.
    QJsonObject onDisk() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

private Q_SLOTS:
    // Called before every test function and every data row. A file that is not there yet is no
    // problem, as the result of the removal is not looked at.
    void init() { QFile::remove(configPath()); }

    void addAppKeyAccount_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("channelType");
        QTest::addColumn<QString>("accountId");
        QTest::addColumn<QJsonObject>("channels");
        // A named account goes under "accounts" with its id trimmed from " work " to "work". The
        // channel's own appId and appSecret stay, and the channel itself gets "enabled": true
        // beside them.
        QTest::newRow("second feishu account")
            << QByteArray(R"({"gateway": {"port": 1}, "channels": {"feishu": {"appId": "a0", "appSecret": "s0"}}})")
            << u"feishu"_s << u" work "_s
            << json(R"({"feishu": {"appId": "a0", "appSecret": "s0", "enabled": true, "accounts": {"work":
                    {"connectionMode": "websocket", "appId": "k", "appSecret": "s", "dmPolicy": "open",
                     "enabled": true, "groupPolicy": "open", "requireMention": false, "name": "Ops"}}}})");
        // The type matches despite case and blanks, and the blank account means the default one,
        // which is written straight into the channel entry. The existing "dingtalk-connector" key
        // is reused; "robotCode" goes, while the unrelated "keep" stays.
        QTest::newRow("default dingtalk into the connector entry")
            << QByteArray(R"({"channels": {"dingtalk-connector": {"robotCode": "r", "keep": 1}}})")
            << u" DingTalk "_s << u"  "_s
            << json(R"({"dingtalk-connector": {"keep": 1, "allowFrom": ["*"], "clientId": "k", "clientSecret": "s",
                    "dmPolicy": "open", "enabled": true, "groupPolicy": "open", "messageType": "markdown",
                    "name": "Ops"}})");
        // The default account is merged into the entry, so "enabled" turns from false to true and
        // account "b" is kept. No "default" appears under "accounts".
        QTest::newRow("default account keeps the accounts")
            << QByteArray(R"({"channels": {"feishu": {"enabled": false, "accounts": {"b": {"appId": "x"}}}}})")
            << u"feishu"_s << u"default"_s
            << json(R"({"feishu": {"accounts": {"b": {"appId": "x"}}, "connectionMode": "websocket", "appId": "k",
                    "appSecret": "s", "dmPolicy": "open", "enabled": true, "groupPolicy": "open",
                    "requireMention": false, "name": "Ops"}})");
        // A null counts as no channels and is replaced by a new object, unlike a number or a list,
        // which wrongTypedValuesAreRefused() expects to be refused.
        QTest::newRow("no channels yet") << QByteArray(R"({"channels": null})") << u"dingtalk"_s << u"team"_s
                                         << json(R"({"dingtalk": {"enabled": true, "accounts": {"team":
                                                 {"allowFrom": ["*"], "clientId": "k", "clientSecret": "s",
                                                  "dmPolicy": "open", "enabled": true, "groupPolicy": "open",
                                                  "messageType": "markdown", "name": "Ops"}}}})");
    }
    void addAppKeyAccount()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, channelType);
        QFETCH(QString, accountId);
        QFETCH(QJsonObject, channels);
        seed(before);
        // Opened up to mode 0644 first, so the owner-only mode checked at the end can only come
        // from the edit.
        QFile::setPermissions(configPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        const auto added =
            ChannelConfigEditor::addAppKeyAccount(configPath(), channelType, u"k"_s, u"s"_s, accountId, u" Ops "_s);
        // The condition keeps error() from being read on a result that succeeded.
        QVERIFY2(added, qPrintable(added ? QString() : added.error().description));
        const QJsonObject after = onDisk();
        QCOMPARE(after.value(u"channels"_s).toObject(), channels);
        const QJsonObject original = QJsonDocument::fromJson(before).object();
        // Whatever stands beside "channels" has to survive the edit, such as "gateway" with its
        // port 1 in the first row.
        for (const QString &key : original.keys()) {
            if (key != u"channels"_s)
                QCOMPARE(after.value(key), original.value(key));
        }
        QVERIFY(isOwnerOnly(configPath()));
    }

    void unreadableFilesAreLeftAlone()
    {
        // Without a file the add fails with a kind of its own, NoConfig, and does not create one.
        // Disabling an account must not create it either.
        const auto missing = ChannelConfigEditor::addAppKeyAccount(configPath(), u"feishu"_s, u"k"_s, u"s"_s,
                                                                   u"default"_s, QString());
        QVERIFY(!missing);
        QCOMPARE(missing.error().kind, ChannelConfigEditor::Failure::Kind::NoConfig);
        QVERIFY(!QFile::exists(configPath()));
        QVERIFY(!ChannelConfigEditor::disableAccount(configPath(), u"feishu"_s, u"default"_s));
        QVERIFY(!QFile::exists(configPath()));

        // The first text is cut off and does not parse; the second is valid JSON, but its root is
        // a list. Both give Failed, not NoConfig.
        for (const QByteArray &content : {QByteArray("{ \"channels\": "), QByteArray("[1, 2]")}) {
            seed(content);
            const auto added = ChannelConfigEditor::addAppKeyAccount(configPath(), u"feishu"_s, u"k"_s, u"s"_s,
                                                                     u"default"_s, QString());
            QVERIFY(!added);
            QCOMPARE(added.error().kind, ChannelConfigEditor::Failure::Kind::Failed);
            QVERIFY(!added.error().description.isEmpty());
            QVERIFY(!ChannelConfigEditor::disableAccount(configPath(), u"feishu"_s, u"default"_s));
            QVERIFY(!ChannelConfigEditor::sanitizeRejectedDingTalkKeysIfNeeded(configPath()));
            QFile file(configPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Compared after the add, the disable and the sanitize, so one check covers all three:
            // none of them may touch a file it cannot use.
            QCOMPARE(file.readAll(), content);
        }
    }

    // A value of another type where an edit goes is refused with the key it
    // is at, and the file is left as it was.
    void wrongTypedValuesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("accountId");
        // Chooses the edit to try: true disables the account, false adds one.
        QTest::addColumn<bool>("disable");
        QTest::addColumn<QString>("key");
        QTest::newRow("channels a number") << QByteArray(R"({"channels": 5})") << u"work"_s << false << u"channels"_s;
        QTest::newRow("channels a list") << QByteArray(R"({"channels": [1, 2]})") << u"default"_s << true << u"channels"_s;
        // The default account is written into the channel entry itself, so the refusal already
        // names "channels.feishu" and not a path below it.
        QTest::newRow("the channel a list")
            << QByteArray(R"({"channels": {"feishu": [1]}})") << u"default"_s << false << u"channels.feishu"_s;
        QTest::newRow("accounts text") << QByteArray(R"({"channels": {"feishu": {"accounts": "x"}}})") << u"work"_s
                                       << false << u"channels.feishu.accounts"_s;
        // The path is followed down to the account: "accounts" is a proper object, but the 3 at
        // "work" cannot take an "enabled" key.
        QTest::newRow("the account a number, disabled")
            << QByteArray(R"({"channels": {"feishu": {"accounts": {"work": 3}}}})") << u"work"_s << true
            << u"channels.feishu.accounts.work"_s;
    }

    void wrongTypedValuesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, accountId);
        QFETCH(bool, disable);
        QFETCH(QString, key);
        seed(content);
        const auto result = disable ? ChannelConfigEditor::disableAccount(configPath(), u"feishu"_s, accountId)
                                    : ChannelConfigEditor::addAppKeyAccount(configPath(), u"feishu"_s, u"k"_s, u"s"_s,
                                                                            accountId, QString());
        QVERIFY(!result);
        QCOMPARE(result.error().kind, ChannelConfigEditor::Failure::Kind::Failed);
        // The key is looked for with its quotes. Without them "channels" would also be found in a
        // message about "channels.feishu", and a wrong path would pass.
        QVERIFY2(result.error().description.contains(u'"' + key + u'"'), qPrintable(result.error().description));
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    void disableAccount_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("accountId");
        QTest::addColumn<QJsonObject>("channels");
        // A missing entry is created just to hold "enabled": false, so the channel is off
        // explicitly and not merely absent.
        QTest::newRow("entry the core deleted") << QByteArray(R"({"channels": {}, "meta": 1})") << u"telegram"_s
                                                << u"default"_s << json(R"({"telegram": {"enabled": false}})");
        // Only the named account is switched off; the channel around it gets no "enabled" key and
        // keeps its token.
        QTest::newRow("named account")
            << QByteArray(R"({"channels": {"telegram": {"token": "t", "accounts": {"work": {"token": "w"}}}}})")
            << u"telegram"_s << u"work"_s
            << json(R"({"telegram": {"token": "t", "accounts": {"work": {"token": "w", "enabled": false}}}})");
        QTest::newRow("named account the core deleted")
            << QByteArray(R"({"channels": {"telegram": {"token": "t"}}})") << u"telegram"_s << u"work"_s
            << json(R"({"telegram": {"token": "t", "accounts": {"work": {"enabled": false}}}})");
        // The caller says "dingtalk", but the file uses "dingtalk-connector". The edit goes to the
        // key in use, and no second entry appears beside it.
        QTest::newRow("dingtalk under the key in use")
            << QByteArray(R"({"channels": {"dingtalk-connector": {"clientId": "c"}}})") << u"dingtalk"_s
            << u"default"_s << json(R"({"dingtalk-connector": {"clientId": "c", "enabled": false}})");
    }
    void disableAccount()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, accountId);
        QFETCH(QJsonObject, channels);
        seed(before);
        QVERIFY(ChannelConfigEditor::disableAccount(configPath(), key, accountId));
        QCOMPARE(onDisk().value(u"channels"_s).toObject(), channels);
        QVERIFY(isOwnerOnly(configPath()));
    }

    void resolvedWriteKeyFollowsTheFile()
    {
        // Still without a file, so there is no entry to follow: the connector spelling, with its
        // blanks and capitals, comes down to plain "dingtalk".
        QCOMPARE(ChannelConfigEditor::resolvedWriteKey(configPath(), u" DingTalk-Connector "_s), u"dingtalk"_s);
        // An empty entry is enough to make the connector key the one in use.
        seed(R"({"channels": {"dingtalk-connector": {}}})");
        QCOMPARE(ChannelConfigEditor::resolvedWriteKey(configPath(), u"dingtalk"_s), u"dingtalk-connector"_s);
        // Other types are handed back as given, here with the leading blank and the capital.
        QCOMPARE(ChannelConfigEditor::resolvedWriteKey(configPath(), u" Telegram"_s), u" Telegram"_s);
        QCOMPARE(ChannelConfigEditor::normalizedAccountId(u" \n"_s), u"default"_s);
        // Account ids are trimmed but keep their case, unlike the dingtalk spellings above.
        QCOMPARE(ChannelConfigEditor::normalizedAccountId(u" Work "_s), u"Work"_s);
    }

    void sanitizeRewritesOnlyWhenSomethingGoes()
    {
        const QByteArray clean(R"({"channels":{"dingtalk":{"clientId":"c"}}})");
        seed(clean);
        // False means nothing was removed, and the byte compare below shows that the file then
        // keeps its content.
        QVERIFY(!ChannelConfigEditor::sanitizeRejectedDingTalkKeysIfNeeded(configPath()));
        QFile unchanged(configPath());
        QVERIFY(unchanged.open(QIODevice::ReadOnly));
        QCOMPARE(unchanged.readAll(), clean);

        seed(R"({"z": 1, "channels": {"dingtalk": {"robotCode": "r", "clientId": "c"}}})");
        QVERIFY(ChannelConfigEditor::sanitizeRejectedDingTalkKeysIfNeeded(configPath()));
        // "robotCode" is the only thing to go. The whole file is compared here, so "z" outside the
        // channels is covered too.
        QCOMPARE(onDisk(), json(R"({"z": 1, "channels": {"dingtalk": {"clientId": "c"}}})"));
    }
};

// No GUI is needed, as the tests only work on files. The moc file below belongs to the Q_OBJECT
// class defined in this source file.
QTEST_GUILESS_MAIN(tst_ChannelConfigEditor)
#include "tst_ChannelConfigEditor.moc"
