#pragma once

#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <memory>

class QQmlEngine;
class QJSEngine;
class QTranslator;

// The interface language: "system" or one of the 26 supported language ids,
// kept in the user defaults under "appLanguage". One instance per process.
class LanguageManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString selectedLanguage READ selectedLanguage WRITE setSelectedLanguage NOTIFY selectedLanguageChanged)
    Q_PROPERTY(QString effectiveLanguage READ effectiveLanguage NOTIFY selectedLanguageChanged)
    Q_PROPERTY(QString resolvedSystemLanguage READ resolvedSystemLanguage NOTIFY selectedLanguageChanged)
    Q_PROPERTY(QVariantList supportedLanguages READ supportedLanguagesForQml CONSTANT)

public:
    struct Language
    {
        QString id;
        QString name;
        bool operator==(const Language &) const = default;
    };

    static LanguageManager *shared();
    static LanguageManager *create(QQmlEngine *, QJSEngine *);
    ~LanguageManager() override;

    // Safe from any thread.
    QString selectedLanguage() const;
    void setSelectedLanguage(const QString &language);
    // The selection, with "system" replaced by the resolved system language.
    // Safe from any thread.
    QString effectiveLanguage() const;
    QString resolvedSystemLanguage() const;

    static const QList<Language> &supportedLanguages();
    QVariantList supportedLanguagesForQml() const;

    // First supported language matching the ordered preferred-language tags.
    static QString resolveSystemLanguage(const QStringList &preferredLanguages);

    // The desktop's ordered preferred languages; replaceable in tests.
    void setPreferredLanguagesProvider(std::function<QStringList()> provider);

    // Where the source texts (qsTr) of the effective language come from: the
    // ".qm" catalogue of that language when the app ships one, else the
    // English one. Installs it on the application.
    void applyTranslator();
    QString translatorFilePath() const;

Q_SIGNALS:
    void selectedLanguageChanged();

private:
    explicit LanguageManager(QObject *parent = nullptr);

    mutable QReadWriteLock m_lock;
    QString m_selectedLanguage;
    std::function<QStringList()> m_preferredLanguages;
    // The provider's answer, worked out at the first request.
    mutable std::optional<QString> m_resolvedSystemLanguage;
    std::unique_ptr<QTranslator> m_translator;
};
