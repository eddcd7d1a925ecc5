#pragma once

#include "Features/Settings/Providers/PresetModelListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ProviderSettingsForm;
class MembershipManager;
Q_MOC_INCLUDE("Features/Settings/ViewModels/ProviderSettingsForm.h")

// What the hosted provider card shows beyond the settings form: the models
// the plan permits, their summary, the endpoint and the key from the account.
class HostedProviderCardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProviderSettingsForm *form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(PresetModelListModel *permittedModels READ permittedModels CONSTANT)
    Q_PROPERTY(int permittedModelCount READ permittedModelCount NOTIFY stateChanged)
    Q_PROPERTY(QString officialModelSummary READ officialModelSummary NOTIFY stateChanged)
    Q_PROPERTY(bool hasActiveKey READ hasActiveKey NOTIFY stateChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY stateChanged)
    Q_PROPERTY(bool hasTrimmedKey READ hasTrimmedKey NOTIFY stateChanged)
    Q_PROPERTY(QString hostedBaseUrl READ hostedBaseUrl NOTIFY stateChanged)
    Q_PROPERTY(QUrl websiteUrl READ websiteUrl CONSTANT)
    Q_PROPERTY(bool hasMembership READ hasMembership NOTIFY stateChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
    Q_PROPERTY(QString syncErrorMessage READ syncErrorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString planName READ planName NOTIFY stateChanged)
    Q_PROPERTY(int planRank READ planRank NOTIFY stateChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY stateChanged)

public:
    explicit HostedProviderCardState(QObject *parent = nullptr);

    ProviderSettingsForm *form() const;
    void setForm(ProviderSettingsForm *form);
    PresetModelListModel *permittedModels() const { return m_permittedModels; }
    int permittedModelCount() const { return m_permittedModels->rowCount(); }
    QString officialModelSummary() const;
    bool hasActiveKey() const;
    bool isActive() const;
    bool hasTrimmedKey() const;
    QString hostedBaseUrl() const;
    static QUrl websiteUrl();
    bool hasMembership() const;
    bool isSyncing() const;
    // The sync's message while it failed; empty otherwise.
    QString syncErrorMessage() const;
    // "FREE", "PRO" or "MAX", and its rank 0, 1 or 2 for the colour.
    QString planName() const;
    int planRank() const;
    // The plan's expiry as year, abbreviated month and day in the current locale; empty without one.
    QString expiryText() const;
    Q_INVOKABLE void syncProfile();

    // The key field takes the account's last active key; without one it is left alone.
    Q_INVOKABLE void applyAccountKey();
    // A tap on the card: selects the hosted source and returns the new
    // expansion (toggled when it was already the source, else open). A newly
    // selected source with a key is saved at once, without a toast.
    Q_INVOKABLE bool toggleOfficialProviderExpansion(bool isExpanded);

Q_SIGNALS:
    void formChanged();
    void stateChanged();

private:
    MembershipManager *membership() const;
    void followMembership();
    void refresh();

    QPointer<ProviderSettingsForm> m_form;
    QPointer<MembershipManager> m_followedMembership;
    PresetModelListModel *m_permittedModels;
};
