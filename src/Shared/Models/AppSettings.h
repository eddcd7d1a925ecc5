/*
 * A plain value that the settings code fills on load and writes out on save, and that QML can hold
 * and edit through its properties. The two lists have no property, so only C++ code reaches them.
 */
#pragma once

#include "Shared/Models/ConfiguredCustomProvider.h"
#include "Shared/Models/PresetModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The app's working copy of the gateway and provider settings kept in the
// core's configuration file and the app-state file.
struct AppSettings
{
    Q_GADGET
    QML_VALUE_TYPE(appSettings)
    Q_PROPERTY(int gatewayPort MEMBER gatewayPort)
    Q_PROPERTY(QString gatewayAuthToken MEMBER gatewayAuthToken)
    Q_PROPERTY(QString modelBaseUrl MEMBER modelBaseUrl)
    Q_PROPERTY(QString modelApiKey MEMBER modelApiKey)
    Q_PROPERTY(QString selectedProviderKey MEMBER selectedProviderKey)
    Q_PROPERTY(QString providerApi MEMBER providerApi)
    Q_PROPERTY(QString activeServiceSource MEMBER activeServiceSource)

public:
    static constexpr int defaultGatewayPort = 18789;

    // Stays at the default when the configuration has no whole-number port.
    int gatewayPort = defaultGatewayPort;
    QString gatewayAuthToken;
    QString modelBaseUrl;
    QString modelApiKey;
    QString selectedProviderKey;
    QString providerApi = QStringLiteral("openai-completions");
    QList<PresetModel> configuredModels;
    // Either "custom" or the hosted provider's key; decides whose models a save offers as default.
    QString activeServiceSource = QStringLiteral("custom");
    QList<ConfiguredCustomProvider> customProviders;

    // Compares the lists too, so a change in a list alone counts.
    bool operator==(const AppSettings &) const = default;
};
