/*
 * Checks the text rules behind the provider settings with tables: reading a port or a signed
 * integer, deriving a provider key from a base URL, and choosing a title. Qt Test runs a test once
 * for each row of the function with the same name and a _data ending, and QFETCH picks the row's
 * values by column name. The functions under test are called directly, with no settings, files or
 * network behind them.
 */
#include "Features/Settings/ProviderConfiguration/CustomProviderKeys.h"
#include "Features/Settings/ProviderConfiguration/GatewayPortText.h"
#include "Features/Settings/ProviderConfiguration/ProviderTitle.h"
#include "Features/Settings/ProviderConfiguration/SignedIntegerText.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The pure rules of the provider settings: the port, provider keys and titles.
class tst_ProviderConfiguration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gatewayPort_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("port"); // 0: rejected
        // A leading plus is accepted and dropped, while the blanks in the next two rows are not
        // trimmed but make the text invalid.
        QTest::newRow("plus sign") << u"+8080"_s << 8080;
        QTest::newRow("leading blank") << u" 8080"_s << 0;
        QTest::newRow("trailing blank") << u"8080 "_s << 0;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("zero") << u"0"_s << 0;
        QTest::newRow("one") << u"1"_s << 1;
        // The accepted range is 1 to 65535, so 65535 passes and 65536 is rejected rather than
        // wrapped to 0 or cut down to the maximum.
        QTest::newRow("highest") << u"65535"_s << 65535;
        QTest::newRow("above") << u"65536"_s << 0;
        QTest::newRow("negative") << u"-1"_s << 0;
        QTest::newRow("sign only") << u"+"_s << 0;
        // Too large even for 64 bits, so the number parser itself has to fail cleanly before any
        // range check.
        QTest::newRow("overflow") << u"99999999999999999999"_s << 0;
        // These are Unicode digits but not ASCII ones; just 0 to 9 count.
        QTest::newRow("full-width digits") << u"８０８０"_s << 0;
    }

    void gatewayPort()
    {
        QFETCH(QString, typed);
        QFETCH(int, port);
        // An empty result becomes 0, the table's mark for a rejected text.
        QCOMPARE(gatewayPortFromText(typed).value_or(0), port);
    }

    // Both ends of the qint64 range are accepted, and one step beyond either end gives no value
    // instead of a clamped or wrapped one.
    void signedIntegerLimits()
    {
        QCOMPARE(signedIntegerFromText(u"9223372036854775807"_s), std::optional<qint64>(9223372036854775807LL));
        // Taken from numeric_limits because C++ reads -9223372036854775808 as a minus applied to a
        // literal that doesn't fit in qint64.
        QCOMPARE(signedIntegerFromText(u"-9223372036854775808"_s), std::optional<qint64>(std::numeric_limits<qint64>::min()));
        QCOMPARE(signedIntegerFromText(u"9223372036854775808"_s), std::nullopt);
        QCOMPARE(signedIntegerFromText(u"-9223372036854775809"_s), std::nullopt);
        // A fraction is refused, not truncated to 1.
        QCOMPARE(signedIntegerFromText(u"1.5"_s), std::nullopt);
        QCOMPARE(signedIntegerFromText(u"-5"_s), std::optional<qint64>(-5));
    }

    // The seed is the name taken from the host; the key is that seed made fit for use, with other
    // characters replaced, reserved names avoided and a number added when it is taken.
    void keys_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("key");
        QTest::newRow("api prefix") << u"https://api.myvendor.com/v1"_s << QStringList() << u"myvendor"_s << u"myvendor"_s;
        QTest::newRow("www prefix") << u"https://www.myvendor.com"_s << QStringList() << u"myvendor"_s << u"myvendor"_s;
        // The match on "api." is not tied to the start of the host: removing it from
        // myapi.vendor.com leaves myvendor.com, whose first label is myvendor.
        QTest::newRow("api inside a label") << u"https://myapi.vendor.com"_s << QStringList() << u"myvendor"_s
                                            << u"myvendor"_s;
        // An IPv4 host is kept whole as the seed, since its first label, 192, would say little.
        // The key then turns the dots into hyphens and leaves out the port.
        QTest::newRow("IPv4") << u"http://192.168.1.20:8080/v1"_s << QStringList() << u"192.168.1.20"_s
                              << u"192-168-1-20"_s;
        QTest::newRow("localhost") << u"http://localhost:11434/v1"_s << QStringList() << u"localhost"_s << u"localhost"_s;
        // Without a scheme the URL has no host, so the seed falls back to custom even though the
        // text looks like a host name.
        QTest::newRow("no scheme") << u"api.example.com/v1"_s << QStringList() << u"custom"_s << u"custom"_s;
        QTest::newRow("empty") << QString() << QStringList() << u"custom"_s << u"custom"_s;
        QTest::newRow("no host") << u"file:///tmp/x"_s << QStringList() << u"custom"_s << u"custom"_s;
        QTest::newRow("second custom") << QString() << QStringList{u"custom"_s} << u"custom"_s << u"custom-2"_s;
        // Numbering starts at 2 and goes on to the first free one: custom and custom-2 are taken,
        // which gives custom-3.
        QTest::newRow("third custom") << u"nohost"_s << QStringList{u"custom"_s, u"custom-2"_s} << u"custom"_s
                                      << u"custom-3"_s;
        // The hosted provider's key is refused even with nothing taken, and the result is custom,
        // not quorvex-2.
        QTest::newRow("reserved hosted key") << u"https://quorvex.example.com"_s << QStringList() << u"quorvex"_s
                                             << u"custom"_s;
        QTest::newRow("collision") << u"https://api.deepseek.com"_s << QStringList{u"deepseek"_s} << u"deepseek"_s
                                   << u"deepseek-2"_s;
        // In my__vendor_ the two underscores become one hyphen and the trailing one is dropped,
        // giving my-vendor. The seed keeps them, so the cleaning belongs to make().
        QTest::newRow("runs replaced, ends trimmed") << u"https://my__vendor_.example.com"_s << QStringList()
                                                     << u"my__vendor_"_s << u"my-vendor"_s;
        QTest::newRow("capitals") << u"https://API.MyVendor.com"_s << QStringList() << u"myvendor"_s << u"myvendor"_s;
    }

    void keys()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QStringList, taken);
        QFETCH(QString, seed);
        QFETCH(QString, key);
        QCOMPARE(CustomProviderKeys::seed(baseUrl), seed);
        QCOMPARE(CustomProviderKeys::make(baseUrl, taken), key);
    }

    // A title comes from the host when the URL has one, otherwise from the key, and from the
    // fallback when the key is blank.
    void titles_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("api host") << u"https://api.example.com/v1"_s << u"k"_s << u"Example"_s;
        QTest::newRow("www host") << u"https://www.example.com"_s << u"k"_s << u"Example"_s;
        QTest::newRow("localhost") << u"http://localhost:8080/v1"_s << u"k"_s << u"Localhost"_s;
        QTest::newRow("IPv4") << u"http://127.0.0.1:8080"_s << u"k"_s << u"127.0.0.1"_s;
        QTest::newRow("no scheme, key") << u"api.example.com/v1"_s << u"my-local"_s << u"My Local"_s;
        // QUrl takes "localhost" for the scheme here and finds no host, so the title is built from
        // the key: my-local is split at the hyphen and each word capitalized.
        QTest::newRow("host and port without scheme") << u"localhost:8080"_s << u"my-local"_s << u"My Local"_s;
        QTest::newRow("key with number") << QString() << u"my-provider-2"_s << u"My Provider 2"_s;
        // The key isn't blank, so the fallback is not used; splitting at the hyphens leaves no
        // words and the title is empty.
        QTest::newRow("hyphens only") << QString() << u"---"_s << QString();
        QTest::newRow("blank key, fallback") << u"::"_s << u"  "_s << u"fallback"_s;
        QTest::newRow("api inside a label") << u"https://myapi.example.com"_s << u"k"_s << u"Myexample"_s;
        QTest::newRow("blanks around") << u"  https://api.openrouter.ai/v1 \n"_s << u"k"_s << u"Openrouter"_s;
    }

    void titles()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QCOMPARE(providerTitle(baseUrl, key, u"fallback"_s), title);
    }
};

QTEST_GUILESS_MAIN(tst_ProviderConfiguration)
#include "tst_ProviderConfiguration.moc"
