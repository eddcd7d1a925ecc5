#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Asks once whether the recommended skills and plugins may be installed.
// Nothing is installed without a yes; the answer is kept in the user defaults
// so the question never comes back, whatever it was.
class OrvaneService;

class RecommendedExtrasPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the dashboard's window state")
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(bool installApproved READ installApproved NOTIFY answered)
    // What a yes installs, by display name, so the question says it: "Skills:
    // A, B"; empty while there is none.
    Q_PROPERTY(QString skillsText READ skillsText NOTIFY offeredChanged)
    Q_PROPERTY(QString pluginsText READ pluginsText NOTIFY offeredChanged)

public:
    static inline const QString answerKey = QStringLiteral("recommendedExtrasAnswer");

    explicit RecommendedExtrasPrompt(QObject *parent = nullptr);

    bool isPresented() const { return m_isPresented; }
    bool hasAnswer() const;
    // True only after the user said yes.
    bool installApproved() const;

    // Shown when the core service runs and no answer is stored yet; a service
    // that reaches running later brings it up then.
    void follow(OrvaneService *service);
    void offerIfUnanswered(bool serviceRunning);
    QStringList skillNames() const { return m_skillNames; }
    QStringList pluginNames() const { return m_pluginNames; }
    QString skillsText() const;
    QString pluginsText() const;
    void setOffered(const QStringList &skillNames, const QStringList &pluginNames);
    Q_INVOKABLE void approve();
    Q_INVOKABLE void decline();

Q_SIGNALS:
    void isPresentedChanged();
    void answered();
    void offeredChanged();

private:
    void record(const QString &answer);

    bool m_isPresented = false;
    QStringList m_skillNames;
    QStringList m_pluginNames;
    QPointer<OrvaneService> m_service;
};
