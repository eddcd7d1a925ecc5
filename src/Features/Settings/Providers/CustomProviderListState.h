#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ProviderSettingsForm;
Q_MOC_INCLUDE("Features/Settings/ViewModels/ProviderSettingsForm.h")

// The custom provider list's own state: which card is expanded (one at most)
// and which card's delete button is armed. It lives as long as the list.
class CustomProviderListState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProviderSettingsForm *form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QString expandedProviderKey READ expandedProviderKey NOTIFY expandedProviderKeyChanged)
    Q_PROPERTY(QString pendingDeleteProviderKey READ pendingDeleteProviderKey NOTIFY pendingDeleteProviderKeyChanged)
    Q_PROPERTY(bool isAdding READ isAdding NOTIFY isAddingChanged)

public:
    explicit CustomProviderListState(QObject *parent = nullptr);

    ProviderSettingsForm *form() const;
    void setForm(ProviderSettingsForm *form);
    // Empty when no card is expanded / armed.
    QString expandedProviderKey() const { return m_expandedProviderKey; }
    QString pendingDeleteProviderKey() const { return m_pendingDeleteProviderKey; }
    bool isAdding() const { return m_isAdding; }

    // A tap on a card or its chevron: disarms, then expands it (collapsing any
    // other) or collapses it.
    Q_INVOKABLE void activateProviderCard(const QString &key);
    Q_INVOKABLE void toggleProviderExpansion(const QString &key);
    // The list's add button.
    Q_INVOKABLE void disarmDelete();
    // The add sheet added a provider: it shows expanded.
    Q_INVOKABLE void providerAdded(const QString &key);
    // The add sheet's add: the provider is added with its fetched models; once
    // written it shows expanded and `providerAddSucceeded` closes the sheet.
    Q_INVOKABLE void addProvider(const QString &baseUrl, const QString &apiKey);
    QCoro::Task<std::optional<QString>> addProviderTask(QString baseUrl, QString apiKey);
    // First tap arms the card's delete (disarming any other); the second deletes.
    Q_INVOKABLE void confirmOrArmProviderDelete(const QString &key);
    // The confirmed delete as one registry transaction; a failed write brings
    // the provider back and leaves the card armed.
    QCoro::Task<bool> deleteProvider(QString key);

Q_SIGNALS:
    void formChanged();
    void expandedProviderKeyChanged();
    void pendingDeleteProviderKeyChanged();
    void isAddingChanged();
    void providerAddSucceeded(const QString &key);

private:
    void setExpandedProviderKey(const QString &key);
    void setPendingDeleteProviderKey(const QString &key);

    QPointer<ProviderSettingsForm> m_form;
    QString m_expandedProviderKey;
    QString m_pendingDeleteProviderKey;
    bool m_isAdding = false;
};
