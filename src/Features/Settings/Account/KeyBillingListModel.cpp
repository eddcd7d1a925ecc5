/*
 * Presents billing records as list rows whose texts and measures are computed in data() on each
 * read. setRecords stores the values all cards share, has KeyedRowsUpdate bring the rows in line
 * by key id, and then reports every row if a shared value changed. KeyBillingCardRules judges the
 * amounts and masks the keys.
 */
#include "Features/Settings/Account/KeyBillingListModel.h"

#include "Features/Settings/Account/KeyBillingCardRules.h"
#include "Localization/PercentFormat.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

namespace {

// The rules' enum is unknown to Qt's meta-object system, so each value is mapped to the one
// registered here with Q_ENUM.
KeyBillingListModel::SpendStatus listStatus(KeyBillingCardRules::SpendStatus status)
{
    switch (status) {
    case KeyBillingCardRules::SpendStatus::OverBudget:
        return KeyBillingListModel::StatusOverBudget;
    case KeyBillingCardRules::SpendStatus::Warning:
        return KeyBillingListModel::StatusWarning;
    case KeyBillingCardRules::SpendStatus::Ok:
        break;
    }
    return KeyBillingListModel::StatusOk;
}

} // namespace

KeyBillingListModel::KeyBillingListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void KeyBillingListModel::setRecords(const QList<KeyBillingInfo> &records, const QStringList &membershipModels,
                                     const QStringList &fullKeys, const QLocale &locale)
{
    // Both comparisons need the old values, so they come before anything is stored.
    const bool countChanges = records.size() != m_records.size();
    const bool shapeChanges = membershipModels != m_membershipModels || fullKeys != m_fullKeys || locale != m_locale;
    // Stored before the rows are updated, because a view may call data() as soon as a row change
    // is announced and must not get texts made with the old values.
    m_membershipModels = membershipModels;
    m_fullKeys = fullKeys;
    m_locale = locale;
    KeyedRowsUpdate::apply(*this, m_records, records, [](const KeyBillingInfo &record) { return record.keyId; });
    // A shared value alters cards whose own record stayed the same. Without a list of roles the
    // signal stands for all of them; an empty model has no index to report.
    if (shapeChanges && !m_records.isEmpty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    if (countChanges)
        Q_EMIT countChanged();
}

int KeyBillingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

QVariant KeyBillingListModel::data(const QModelIndex &index, int role) const
{
    // Refuses indexes of another model or past the end, which the at() below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const KeyBillingInfo &record = m_records.at(index.row());
    const auto status = KeyBillingCardRules::spendStatus(record.spend, record.maxBudget);
    switch (role) {
    case KeyIdRole:
        return record.keyId;
    case DisplayNameRole:
        // A display name that equals a full key is masked just like the key chip.
        return KeyBillingCardRules::maskedKeyText(record.displayName(), m_fullKeys);
    case KeyChipRole:
        return KeyBillingCardRules::maskedKeyText(record.key, m_fullKeys);
    case SpendTextRole:
        // asprintf ignores the locale, so 12.5 reads $12.50 in every language; m_locale only
        // shapes the date.
        return QString::asprintf("$%.2f", record.spend);
    case HasBudgetRole:
        return record.maxBudget.has_value();
    case MaxBudgetTextRole:
        // A budget of 0 is still a value and reads "/ $0.00", although the rules then treat the
        // key as having no budget.
        return record.maxBudget ? QString::asprintf("/ $%.2f", *record.maxBudget) : QString();
    case PercentTextRole:
        // A spend of 5 against a budget of 20 passes 25 to the formatter, and its text goes in
        // brackets.
        return QStringLiteral("(%1)").arg(PercentFormat::number(KeyBillingCardRules::percentage(record.spend, record.maxBudget)));
    case StatusRole:
        return listStatus(status);
    case StatusWordRole:
        return KeyBillingCardRules::statusWord(status);
    case FillFractionRole:
        return KeyBillingCardRules::barFillFraction(record.spend, record.maxBudget);
    case StatusBorderRole:
        return KeyBillingCardRules::hasStatusBorder(record.spend, record.maxBudget);
    case RpmTextRole:
        // A missing limit shows as a dash, while a limit of 0 is printed as a number.
        return record.rpmLimit ? QString::number(*record.rpmLimit) : QStringLiteral("\u2014");
    case PeriodTextRole:
        return record.budgetDuration.value_or(QString());
    case CreatedTextRole:
        return record.createdAt ? m_locale.toString(record.createdAt->toLocalTime().date(), QLocale::ShortFormat)
                                : QString();
    case ModelsRole:
        return KeyBillingCardRules::modelsToShow(m_membershipModels, record.models);
    default:
        return {};
    }
}

QHash<int, QByteArray> KeyBillingListModel::roleNames() const
{
    // QML delegates bind to these names, so changing one here breaks its bindings. StatusRole is
    // the one whose name differs from its role: it is read as spendStatus.
    return {
        {KeyIdRole, "keyId"},
        {DisplayNameRole, "displayName"},
        {KeyChipRole, "keyChip"},
        {SpendTextRole, "spendText"},
        {HasBudgetRole, "hasBudget"},
        {MaxBudgetTextRole, "maxBudgetText"},
        {PercentTextRole, "percentText"},
        {StatusRole, "spendStatus"},
        {StatusWordRole, "statusWord"},
        {FillFractionRole, "fillFraction"},
        {StatusBorderRole, "statusBorder"},
        {RpmTextRole, "rpmText"},
        {PeriodTextRole, "periodText"},
        {CreatedTextRole, "createdText"},
        {ModelsRole, "models"},
    };
}
