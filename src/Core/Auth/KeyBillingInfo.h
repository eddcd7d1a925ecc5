/*
 * Carries one key's spend, budget and limits as a value that QML can read. Some fields that may be
 * absent are optionals in C++, and getters turn the ones QML needs into plain values.
 */
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The billing record of one key (spend against budget); the key text is masked.
struct KeyBillingInfo
{
    Q_GADGET
    QML_VALUE_TYPE(keyBillingInfo)
    Q_PROPERTY(QString keyId MEMBER keyId CONSTANT)
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString keyName MEMBER keyName CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(double spend MEMBER spend CONSTANT)
    Q_PROPERTY(bool hasMaxBudget READ hasMaxBudget CONSTANT)
    Q_PROPERTY(double maxBudget READ maxBudgetOrZero CONSTANT)
    Q_PROPERTY(QStringList models MEMBER models CONSTANT)
    Q_PROPERTY(qint64 status MEMBER status CONSTANT)

public:
    QString keyId;
    QString key;
    QString keyName;
    std::optional<QString> keyAlias;
    double spend = 0;
    // No value means that no budget was sent, which differs from a budget of 0. QML sees 0 for
    // both through `maxBudget`, so it has to ask `hasMaxBudget` first.
    std::optional<double> maxBudget;
    std::optional<QString> budgetDuration;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> expires;
    std::optional<qint64> rpmLimit;
    QStringList models;
    qint64 status = 0;

    QString displayName() const
    {
        // An empty alias counts as none; the name comes next, and the key text is the last resort.
        if (keyAlias && !keyAlias->isEmpty())
            return *keyAlias;
        return keyName.isEmpty() ? key : keyName;
    }
    bool hasMaxBudget() const { return maxBudget.has_value(); }
    double maxBudgetOrZero() const { return maxBudget.value_or(0); }

    bool operator==(const KeyBillingInfo &other) const = default;
};

Q_DECLARE_METATYPE(KeyBillingInfo)
