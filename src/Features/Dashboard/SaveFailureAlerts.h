#pragma once

#include <QObject>
#include <QString>

#include <bitset>
#include <functional>

// Tells the window when a store of the app's own could not be saved, once per
// store until one of its saves lands again, with what the user can do. The
// stores keep what they could not save and write it with their next change.
class SaveFailureAlerts : public QObject
{
    Q_OBJECT

public:
    enum class Store { Chats, Budgets, TrustedSkills, InFlightRuns };

    explicit SaveFailureAlerts(std::function<void(const QString &message)> showError, QObject *parent = nullptr);

    void saveFailed(Store store, const QString &error);
    void saved(Store store);
    bool isFailing(Store store) const;

    static QString message(Store store, const QString &error);

private:
    std::function<void(const QString &message)> m_showError;
    std::bitset<4> m_failing;
};
