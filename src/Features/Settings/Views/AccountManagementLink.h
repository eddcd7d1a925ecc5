#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The hosted account's web site, where the plan and keys are managed: the
// root of the account service's host.
class AccountManagementLink : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AccountManagementLink(QObject *parent = nullptr);

    // None when the configured service address is not one the app talks to.
    static std::optional<QUrl> siteUrl(const QUrl &serviceBaseUrl);
    Q_INVOKABLE void open() const;
};
