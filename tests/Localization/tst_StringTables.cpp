// The shipped string tables against each other and against the texts the
// sources look up: a key missing in one language shows the key or English.
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

namespace {

const QStringList namespaces{QStringLiteral("common"), QStringLiteral("settings"), QStringLiteral("agents"),
                              QStringLiteral("plugins"), QStringLiteral("skills")};

QJsonObject tableOf(const QString &language, const QString &nameSpace)
{
    QFile file(QStringLiteral(ZORVATH_SOURCE_DIR "/resources/I18n/%1/%2.json").arg(language, nameSpace));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QHash<QString, QString> allTexts(const QString &language)
{
    QHash<QString, QString> texts;
    for (const QString &nameSpace : namespaces) {
        const QJsonObject table = tableOf(language, nameSpace);
        for (auto it = table.constBegin(); it != table.constEnd(); ++it)
            texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression specifier(
        QStringLiteral("%(?:\\d+\\$)?[-+ #0]*\\d*(?:\\.\\d+)?(?:hh|h|ll|l|q|L|z|j|t)?[@sdiuxXfFegc]"));
    QStringList found;
    for (const auto &match : specifier.globalMatch(QString(text).remove(QStringLiteral("%%"))))
        found.append(match.captured());
    found.sort();
    return found;
}

struct Lookup
{
    QString function;
    QString key;
    QString where;
};

// Calls `visit` with each line of the sources outside comments and where it is.
void forEachSourceLine(const std::function<void(const QString &line, const QString &where)> &visit)
{
    QDirIterator files(QStringLiteral(ZORVATH_SOURCE_DIR "/src"), {QStringLiteral("*.qml"), QStringLiteral("*.cpp"),
                                                                   QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int lineNumber = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++lineNumber;
            if (!line.trimmed().startsWith(QLatin1String("//")))
                visit(line, files.fileName() + QLatin1Char(':') + QString::number(lineNumber));
        }
    }
}

// Every I18n.t / format / formatCount call with a literal key. A prefix the
// code completes ("composer.effort." + level) is left to the completed key.
QList<Lookup> lookupsInSources()
{
    static const QRegularExpression call(
        QStringLiteral("I18n(?:\\.|::)(t|format|formatCount)\\(\\s*(?:QStringLiteral\\(|u)?\"([^\"]+)\""));
    QList<Lookup> lookups;
    forEachSourceLine([&lookups](const QString &line, const QString &where) {
        for (const auto &match : call.globalMatch(line)) {
            if (!match.captured(2).endsWith(QLatin1Char('.')))
                lookups.append({match.captured(1), match.captured(2), where});
        }
    });
    return lookups;
}

bool isDottedKey(const QString &key)
{
    return key.contains(QLatin1Char('.')) && !key.contains(QLatin1Char(' '));
}

// Dotted literals that share a table prefix but name a gateway method or a
// stored setting, not a text; and table texts looked up only when a table
// has them, the code keeping the skill's own text otherwise.
const QSet<QString> notTexts{QStringLiteral("chat.send"), QStringLiteral("chat.abort"), QStringLiteral("chat.history"),
                             QStringLiteral("chat.autoBackgroundAfterSeconds"),
                             QStringLiteral("composer.thinkingDefaultByModel"),
                             QStringLiteral("dashboard.sessionListFilter"),
                             QStringLiteral("skills.installed.fallback.description"),
                             QStringLiteral("skills.installed.fallback.content")};

// Every "prefix.rest" literal whose prefix starts a table key: keys handed on
// to helpers before they are looked up.
QList<Lookup> keyLiteralsInSources(const QSet<QString> &prefixes)
{
    static const QRegularExpression literal(QStringLiteral("\"([A-Za-z]+)(\\.[A-Za-z0-9_.]+)\""));
    QList<Lookup> found;
    forEachSourceLine([&](const QString &line, const QString &where) {
        for (const auto &match : literal.globalMatch(line)) {
            const QString key = match.captured(1) + match.captured(2);
            if (prefixes.contains(match.captured(1)) && !key.endsWith(QLatin1Char('.')) && !notTexts.contains(key))
                found.append({QString(), key, where});
        }
    });
    return found;
}

} // namespace

class tst_StringTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyEnglishTextHasAChineseTextWithTheSamePlaceholders()
    {
        const QHash<QString, QString> english = allTexts(QStringLiteral("en"));
        const QHash<QString, QString> chinese = allTexts(QStringLiteral("zh-Hans"));
        QVERIFY(english.size() > 400);
        for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
            QVERIFY2(!chinese.value(it.key()).trimmed().isEmpty(), qPrintable(it.key()));
            QVERIFY2(placeholders(chinese.value(it.key())) == placeholders(it.value()), qPrintable(it.key()));
        }
    }

    // A dotted key must be in both tables; a text used as its own key must
    // have its Chinese text (the English is the key itself).
    void everyKeyLookedUpHasBothLanguages()
    {
        const QHash<QString, QString> english = allTexts(QStringLiteral("en"));
        const QHash<QString, QString> chinese = allTexts(QStringLiteral("zh-Hans"));
        const QList<Lookup> lookups = lookupsInSources();
        QVERIFY(lookups.size() > 300);
        for (const Lookup &lookup : lookups) {
            const QString where = lookup.key + QStringLiteral(" at ") + lookup.where;
            if (isDottedKey(lookup.key))
                QVERIFY2(english.contains(lookup.key), qPrintable(QStringLiteral("no English text: ") + where));
            QVERIFY2(chinese.contains(lookup.key), qPrintable(QStringLiteral("no Chinese text: ") + where));
        }
    }

    void everyKeyHandedOnHasBothLanguages()
    {
        const QHash<QString, QString> english = allTexts(QStringLiteral("en"));
        const QHash<QString, QString> chinese = allTexts(QStringLiteral("zh-Hans"));
        QSet<QString> prefixes;
        for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
            if (isDottedKey(it.key()))
                prefixes.insert(it.key().section(QLatin1Char('.'), 0, 0));
        }
        const QList<Lookup> literals = keyLiteralsInSources(prefixes);
        QVERIFY(literals.size() > 300);
        for (const Lookup &literal : literals) {
            const QString where = literal.key + QStringLiteral(" at ") + literal.where;
            QVERIFY2(english.contains(literal.key), qPrintable(QStringLiteral("no English text: ") + where));
            QVERIFY2(chinese.contains(literal.key), qPrintable(QStringLiteral("no Chinese text: ") + where));
        }
    }

    void everyCountedTextHasAnEnglishSingular()
    {
        const QHash<QString, QString> english = allTexts(QStringLiteral("en"));
        for (const Lookup &lookup : lookupsInSources()) {
            if (lookup.function == QLatin1String("formatCount"))
                QVERIFY2(english.contains(lookup.key + QStringLiteral(".one")), qPrintable(lookup.key + QStringLiteral(" at ") + lookup.where));
        }
    }
};

QTEST_GUILESS_MAIN(tst_StringTables)
#include "tst_StringTables.moc"
