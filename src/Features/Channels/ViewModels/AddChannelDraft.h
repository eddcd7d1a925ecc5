#pragma once

#include "Features/Channels/Models/ChannelType.h"
#include "Features/Channels/ViewModels/AddChannelOperations.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The add-channel sheet's state and rules: the chosen type and its fields,
// whether the type's plugin is installed, when Add is enabled, what a change
// of type resets, the plugin install and the add itself. Each opening starts
// afresh; what an earlier opening started no longer changes it.
class AddChannelDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ChannelsPageViewModel")
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(QStringList channelTypeNames READ channelTypeNames CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY changed)
    Q_PROPERTY(QString selectedChannel READ selectedChannel WRITE setSelectedChannel NOTIFY changed)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY changed)
    Q_PROPERTY(QString appKey READ appKey WRITE setAppKey NOTIFY changed)
    Q_PROPERTY(QString appSecret READ appSecret WRITE setAppSecret NOTIFY changed)
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY changed)
    Q_PROPERTY(bool usesAppKeyAuth READ usesAppKeyAuth NOTIFY changed)
    Q_PROPERTY(bool isWeixin READ isWeixin NOTIFY changed)
    Q_PROPERTY(bool isDingTalk READ isDingTalk NOTIFY changed)
    Q_PROPERTY(QString selectedTypeName READ selectedTypeName NOTIFY changed)
    Q_PROPERTY(bool hasInstallSpec READ hasInstallSpec NOTIFY changed)
    Q_PROPERTY(bool isPluginInstalled READ isPluginInstalled NOTIFY changed)
    Q_PROPERTY(bool installingRequiredPlugin READ installingRequiredPlugin NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY changed)

public:
    static inline const QString initialChannel = QStringLiteral("telegram");
    static inline const QString defaultAccount = QStringLiteral("default");

    explicit AddChannelDraft(AddChannelOperations operations, QObject *parent = nullptr);

    bool isPresented() const { return m_isPresented; }
    QStringList channelTypeNames() const;
    int selectedIndex() const;
    void setSelectedIndex(int index);
    const QString &selectedChannel() const { return m_selectedChannel; }
    // A change of type empties the fields and resets the Weixin login.
    void setSelectedChannel(const QString &channel);
    const QString &token() const { return m_token; }
    void setToken(const QString &token);
    const QString &appKey() const { return m_appKey; }
    void setAppKey(const QString &appKey);
    const QString &appSecret() const { return m_appSecret; }
    void setAppSecret(const QString &appSecret);
    const QString &accountId() const { return m_accountId; }
    void setAccountId(const QString &accountId);
    const QString &displayName() const { return m_displayName; }
    void setDisplayName(const QString &displayName);

    bool usesAppKeyAuth() const;
    bool isWeixin() const { return m_selectedChannel == QLatin1String("weixin"); }
    bool isDingTalk() const { return m_selectedChannel == QLatin1String("dingtalk"); }
    QString selectedTypeName() const { return ChannelType::capitalised(m_selectedChannel); }
    bool hasInstallSpec() const { return selectedType().installSpec.has_value(); }
    bool pluginsLoaded() const { return m_pluginsLoaded; }
    // Assumed until the first reload of this opening has ended.
    bool isPluginInstalled() const;
    bool installingRequiredPlugin() const { return m_installingRequiredPlugin; }
    bool canAdd() const;

    // The window's busy mark: no add while another operation runs.
    void setPerformingAction(bool performing);
    bool isPerformingAction() const { return m_isPerformingAction; }
    // The installed plugins changed; the rules are read again.
    void pluginsChanged();

    // Opens afresh and reloads the installed plugins.
    QCoro::Task<> present();
    QCoro::Task<> installRequiredPlugin();
    // Adds with the values as typed, then closes whatever the outcome.
    QCoro::Task<> add();

    Q_INVOKABLE void startPresent();
    Q_INVOKABLE void startInstallRequiredPlugin();
    Q_INVOKABLE void startAdd();
    // Cancel, Escape and Done: the login ends and the sheet closes.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void isPresentedChanged();
    void changed();

private:
    const ChannelType &selectedType() const { return ChannelType::withId(m_selectedChannel); }
    bool hasMatchingPlugin() const;
    void setPresented(bool presented);
    void setField(QString &field, const QString &value);

    AddChannelOperations m_operations;
    bool m_isPresented = false;
    quint64 m_opening = 0;
    QString m_selectedChannel = initialChannel;
    QString m_token;
    QString m_appKey;
    QString m_appSecret;
    QString m_accountId = defaultAccount;
    QString m_displayName;
    bool m_pluginsLoaded = false;
    bool m_installingRequiredPlugin = false;
    bool m_isPerformingAction = false;
};
