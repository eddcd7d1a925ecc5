/*
 * Holds the one choice of interface language, turns "system" into a supported id and installs the
 * matching catalogue for qsTr texts. A change goes through setSelectedLanguage(), which stores it,
 * swaps the translator and then signals. m_lock guards the selection, the provider and the cached
 * system language, so these can be read from other threads. Constructing the object installs no
 * translator; applyTranslator() has to be called for that.
 */
#include "Localization/LanguageManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QQmlEngine>
#include <QSet>
#include <QSettings>
#include <QTranslator>

namespace {
const auto languageKey = QStringLiteral("appLanguage");
const auto systemId = QStringLiteral("system");
}

// QSettings() finds its store by the application and organisation names, so both must be set
// before the first shared().
LanguageManager::LanguageManager(QObject *parent)
    : QObject(parent)
    , m_selectedLanguage(QSettings().value(languageKey, systemId).toString())
    , m_preferredLanguages([] { return QLocale::system().uiLanguages(); })
{
}

LanguageManager::~LanguageManager() = default;

LanguageManager *LanguageManager::shared()
{
    // The application object owns the instance, so it must exist before the first call.
    static LanguageManager *instance = new LanguageManager(QCoreApplication::instance());
    return instance;
}

LanguageManager *LanguageManager::create(QQmlEngine *, QJSEngine *)
{
    LanguageManager *instance = shared();
    // Keeps the QML engine from deleting an object that C++ callers still hold.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString LanguageManager::selectedLanguage() const
{
    QReadLocker locker(&m_lock);
    return m_selectedLanguage;
}

void LanguageManager::setSelectedLanguage(const QString &language)
{
    {
        // The lock ends with this block: applyTranslator() and handlers of the signal read the
        // selection again, and m_lock is not recursive.
        QWriteLocker locker(&m_lock);
        if (m_selectedLanguage == language)
            return;
        m_selectedLanguage = language;
    }
    QSettings().setValue(languageKey, language);
    // Comes before the signal, so handlers that read their texts again already get the new
    // catalogue.
    applyTranslator();
    emit selectedLanguageChanged();
}

QString LanguageManager::effectiveLanguage() const
{
    const QString selected = selectedLanguage();
    return selected == systemId ? resolvedSystemLanguage() : selected;
}

QString LanguageManager::resolvedSystemLanguage() const
{
    std::function<QStringList()> provider;
    {
        QReadLocker locker(&m_lock);
        if (m_resolvedSystemLanguage)
            return *m_resolvedSystemLanguage;
        // Copied so that it runs outside the lock; an empty provider counts as no preferences and
        // gives "en".
        provider = m_preferredLanguages;
    }
    // Every text looked up asks for it; the system's languages do not
    // change while the program runs.
    const QString resolved = resolveSystemLanguage(provider ? provider() : QStringList());
    QWriteLocker locker(&m_lock);
    m_resolvedSystemLanguage = resolved;
    return resolved;
}

const QList<LanguageManager::Language> &LanguageManager::supportedLanguages()
{
    // Ids are stored in the settings, matched against system tags and put into catalogue file
    // names, so changing one orphans choices already saved.
    static const QList<Language> languages = {
        {QStringLiteral("system"), QStringLiteral("System")},
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("ar"), QStringLiteral("العربية")},
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文")},
        {QStringLiteral("da"), QStringLiteral("Dansk")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("fil"), QStringLiteral("Filipino")},
        {QStringLiteral("fi"), QStringLiteral("Suomi")},
        {QStringLiteral("fr"), QStringLiteral("Français")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("el"), QStringLiteral("Ελληνικά")},
        {QStringLiteral("hu"), QStringLiteral("Magyar")},
        {QStringLiteral("id"), QStringLiteral("Indonesia")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},
        {QStringLiteral("ms"), QStringLiteral("Melayu")},
        {QStringLiteral("fa"), QStringLiteral("فارسی")},
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("pt-BR"), QStringLiteral("Português")},
        {QStringLiteral("ru"), QStringLiteral("Русский")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("sv"), QStringLiteral("Svenska")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
        {QStringLiteral("tr"), QStringLiteral("Türkçe")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
    };
    return languages;
}

QVariantList LanguageManager::supportedLanguagesForQml() const
{
    QVariantList list;
    for (const Language &language : supportedLanguages())
        list.append(QVariantMap{{QStringLiteral("id"), language.id}, {QStringLiteral("name"), language.name}});
    return list;
}

QString LanguageManager::resolveSystemLanguage(const QStringList &preferredLanguages)
{
    static const QSet<QString> supported = [] {
        QSet<QString> ids;
        for (const Language &language : supportedLanguages()) {
            // "system" is a choice, not a language; left in, a tag of that name could resolve to
            // itself.
            if (language.id != systemId)
                ids.insert(language.id);
        }
        return ids;
    }();
    // The user's order outranks precision: the forms of one tag are tried before the next tag.
    // "zh-Hans-CN" is found as the pair "zh-Hans" and "de-AT" as "de"; "pt-PT" fits in neither
    // form, so the next tag has its turn.
    for (const QString &entry : preferredLanguages) {
        if (supported.contains(entry))
            return entry;
        const QStringList pieces = entry.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        // An empty tag or a lone "-" leaves no pieces, and first() needs one.
        if (pieces.isEmpty())
            continue;
        if (pieces.size() >= 2) {
            const QString pair = pieces.at(0) + QLatin1Char('-') + pieces.at(1);
            if (supported.contains(pair))
                return pair;
        }
        if (supported.contains(pieces.first()))
            return pieces.first();
    }
    return QStringLiteral("en");
}

void LanguageManager::setPreferredLanguagesProvider(std::function<QStringList()> provider)
{
    QWriteLocker locker(&m_lock);
    m_preferredLanguages = std::move(provider);
    // The cached answer came from the old provider and would otherwise go on being returned.
    m_resolvedSystemLanguage.reset();
}

QString LanguageManager::translatorFilePath() const
{
    // The few texts written in Chinese in the sources read in English in any
    // language without a catalogue of its own.
    for (const QString &language : {effectiveLanguage(), QStringLiteral("en")}) {
        const QString path = QStringLiteral(":/i18n/zorvath_%1.qm").arg(language);
        if (QFile::exists(path))
            return path;
    }
    // Without any catalogue applyTranslator() leaves the source texts as they stand.
    return QString();
}

void LanguageManager::applyTranslator()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const QString path = translatorFilePath();
    if (path.isEmpty())
        return;
    // The application only borrows the pointer, so m_translator keeps the object alive; one that
    // fails to load or install dies at the end of this scope.
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(path) && QCoreApplication::installTranslator(translator.get()))
        m_translator = std::move(translator);
}
