#pragma once

#include "Features/Settings/Providers/ValueListModel.h"
#include "Shared/Models/ConfiguredCustomProvider.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ProviderSettingsForm;

struct CustomProviderKeyOf
{
    QString operator()(const ConfiguredCustomProvider &provider) const { return provider.key; }
};

// The custom provider registry of the settings form, one row per provider
// in registry order.
class CustomProviderListModel : public ValueListModel<ConfiguredCustomProvider, CustomProviderKeyOf>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProviderSettingsForm *form READ form WRITE setForm NOTIFY formChanged)

public:
    enum Role { ProviderKeyRole = Qt::UserRole + 1, TitleRole, BaseUrlRole, ModelCountRole, IsConfiguredRole };

    explicit CustomProviderListModel(QObject *parent = nullptr);

    ProviderSettingsForm *form() const;
    void setForm(ProviderSettingsForm *form);

    // Ready for use: a base URL and at least one model; the key plays no part.
    static bool isConfigured(const ConfiguredCustomProvider &provider);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void formChanged();

private:
    void follow();

    QPointer<ProviderSettingsForm> m_form;
};
