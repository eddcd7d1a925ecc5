#pragma once

#include "Core/Auth/ApiKeyInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class MembershipManager;
Q_MOC_INCLUDE("Core/Auth/MembershipManager.h")

// Whether the gateway page's Save buttons may save: the chosen model source
// must have what it needs (a hosted key, or a custom provider's base URL).
class SaveButtonsSectionModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MembershipManager *membershipManager READ membershipManager WRITE setMembershipManager
                   NOTIFY inputsChanged)
    Q_PROPERTY(QString activeServiceSource READ activeServiceSource WRITE setActiveServiceSource NOTIFY inputsChanged)
    Q_PROPERTY(QString quorvexApiKey READ quorvexApiKey WRITE setQuorvexApiKey NOTIFY inputsChanged)
    Q_PROPERTY(QString modelBaseUrl READ modelBaseUrl WRITE setModelBaseUrl NOTIFY inputsChanged)
    Q_PROPERTY(bool isApiKeyMissing READ isApiKeyMissing NOTIFY inputsChanged)
    Q_PROPERTY(bool isHostedSource READ isHostedSource NOTIFY inputsChanged)

public:
    static inline const QString hostedSource = QStringLiteral("quorvex");

    explicit SaveButtonsSectionModel(QObject *parent = nullptr);

    // The hosted source needs an active account key and a typed key; any other
    // source needs a base URL (a custom provider may have no key).
    static bool isApiKeyMissing(const QString &activeServiceSource, const QString &quorvexApiKey,
                                const QList<ApiKeyInfo> &accountKeys, const QString &modelBaseUrl);

    MembershipManager *membershipManager() const;
    void setMembershipManager(MembershipManager *manager);
    QString activeServiceSource() const { return m_activeServiceSource; }
    void setActiveServiceSource(const QString &source);
    QString quorvexApiKey() const { return m_quorvexApiKey; }
    void setQuorvexApiKey(const QString &key);
    QString modelBaseUrl() const { return m_modelBaseUrl; }
    void setModelBaseUrl(const QString &url);
    bool isApiKeyMissing() const;
    bool isHostedSource() const { return m_activeServiceSource == hostedSource; }

Q_SIGNALS:
    void inputsChanged();

private:
    QPointer<MembershipManager> m_membershipManager;
    QMetaObject::Connection m_keysConnection;
    QString m_activeServiceSource;
    QString m_quorvexApiKey;
    QString m_modelBaseUrl;
};
