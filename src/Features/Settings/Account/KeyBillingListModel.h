#pragma once

#include "Core/Auth/KeyBillingInfo.h"

#include <QAbstractListModel>
#include <QLocale>
#include <QtQml/qqmlregistration.h>

// The key cards of the billing page, one row per billing record, with every
// text and measure a card draws already worked out.
class KeyBillingListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by BillingPageViewModel")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum SpendStatus { StatusOk, StatusWarning, StatusOverBudget };
    Q_ENUM(SpendStatus)

    enum Role {
        KeyIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        KeyChipRole,
        SpendTextRole,
        HasBudgetRole,
        MaxBudgetTextRole,
        PercentTextRole,
        StatusRole,
        StatusWordRole,
        FillFractionRole,
        StatusBorderRole,
        RpmTextRole,
        PeriodTextRole,
        CreatedTextRole,
        ModelsRole,
    };

    explicit KeyBillingListModel(QObject *parent = nullptr);

    // Rows follow the key id. The plan's models, the account's full keys and
    // the locale shape every card: a change to them changes every row.
    void setRecords(const QList<KeyBillingInfo> &records, const QStringList &membershipModels,
                    const QStringList &fullKeys, const QLocale &locale = QLocale());

    int count() const { return rowCount(); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    friend class KeyedRowsUpdate;

    QList<KeyBillingInfo> m_records;
    QStringList m_membershipModels;
    QStringList m_fullKeys;
    QLocale m_locale;
};
