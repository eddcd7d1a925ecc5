#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

// Which drawn texts are in the wrong language, judged against the app's own
// string tables: the JSON tables of every namespace and the qsTr translations.
// A text of the English UI drawn in the Chinese one is one whose English
// table value has a Chinese translation that differs from it; names, ids,
// numbers and product names read the same in both tables and pass.
class OneLanguageCheck
{
public:
    // Reads resources/I18n of the checkout.
    static OneLanguageCheck fromResources(const QString &i18nFolder)
    {
        OneLanguageCheck check;
        const QDir english(QDir(i18nFolder).filePath(QStringLiteral("en")));
        const QDir chinese(QDir(i18nFolder).filePath(QStringLiteral("zh-Hans")));
        for (const QString &file : english.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            const QJsonObject en = readObject(english.filePath(file));
            const QJsonObject zh = readObject(chinese.filePath(file));
            for (auto entry = en.begin(); entry != en.end(); ++entry)
                check.add(entry.value().toString(), zh.value(entry.key()).toString());
        }
        check.addTranslations(QDir(i18nFolder).filePath(QStringLiteral("zorvath_zh-Hans.ts")));
        return check;
    }

    // One English text and its Chinese translation (empty when it has none).
    void add(const QString &english, const QString &chinese)
    {
        const QString en = english.trimmed();
        const QString zh = chinese.trimmed();
        if (!zh.isEmpty())
            m_chineseTexts.insert(zh);
        if (en.isEmpty() || zh.isEmpty() || en == zh || !hasLetters(en))
            return;
        if (const auto pattern = templatePattern(en))
            m_englishTemplates.append(*pattern);
        else
            m_englishTexts.insert(en);
    }

    // The English table text a text drawn in the Chinese UI repeats, if any.
    std::optional<QString> englishLeak(const QString &drawn) const
    {
        const QString text = drawn.trimmed();
        if (!hasLetters(text) || m_chineseTexts.contains(text) || allowedNames().contains(text))
            return std::nullopt;
        if (m_englishTexts.contains(text))
            return text;
        for (const QRegularExpression &pattern : m_englishTemplates) {
            if (pattern.match(text).hasMatch())
                return pattern.pattern();
        }
        return std::nullopt;
    }

    // A text drawn in the English UI that holds Chinese characters.
    static bool holdsChinese(const QString &drawn)
    {
        static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{F900}-\\x{FAFF}\\x{FF00}-\\x{FFEF}]"));
        return cjk.match(drawn).hasMatch();
    }

private:
    static QJsonObject readObject(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static bool hasLetters(const QString &text)
    {
        static const QRegularExpression letters(QStringLiteral("[A-Za-z]{2,}"));
        return letters.match(text).hasMatch();
    }

    // Product and protocol names that the Chinese UI writes as they are.
    static const QSet<QString> &allowedNames()
    {
        static const QSet<QString> names{QStringLiteral("Zorvath"), QStringLiteral("Orvane"), QStringLiteral("Node.js"),
                                         QStringLiteral("GitHub"), QStringLiteral("URL"),
                                         QStringLiteral("JSON"), QStringLiteral("Markdown"), QStringLiteral("PDF")};
        return names;
    }

    // "Agent: %@" as a whole-text pattern, a count standing for digits and
    // any other placeholder for some text. None for a text without
    // placeholders, or whose fixed words are too few to tell it apart from
    // what a user wrote: it needs a word of four letters before its first
    // placeholder, or two words of three letters.
    static std::optional<QRegularExpression> templatePattern(const QString &text)
    {
        static const QRegularExpression placeholder(QStringLiteral("%(?:\\d+\\$)?(@|lld|ld|d|s)|%\\d+"));
        if (!placeholder.match(text).hasMatch())
            return std::nullopt;
        QString pattern;
        QString fixed;
        QString head;
        qsizetype last = 0;
        for (auto it = placeholder.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString literal = text.mid(last, match.capturedStart() - last).replace(QStringLiteral("%%"), QStringLiteral("%"));
            if (last == 0)
                head = literal;
            const bool count = match.captured(1) == QLatin1String("lld") || match.captured(1) == QLatin1String("ld")
                               || match.captured(1) == QLatin1String("d");
            pattern += QRegularExpression::escape(literal) + (count ? QStringLiteral("[0-9.,]+") : QStringLiteral(".+?"));
            fixed += literal;
            last = match.capturedEnd();
        }
        const QString tail = text.mid(last).replace(QStringLiteral("%%"), QStringLiteral("%"));
        pattern += QRegularExpression::escape(tail);
        fixed += tail;
        static const QRegularExpression longWord(QStringLiteral("[A-Za-z]{4,}"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
        if (!longWord.match(head).hasMatch() && fixed.count(word) < 2)
            return std::nullopt;
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
    }

    void addTranslations(const QString &tsPath)
    {
        QFile file(tsPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QXmlStreamReader xml(&file);
        QString source;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement())
                continue;
            if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation"))
                add(source, xml.readElementText());
        }
    }

    QSet<QString> m_englishTexts;
    QSet<QString> m_chineseTexts;
    QList<QRegularExpression> m_englishTemplates;
};
