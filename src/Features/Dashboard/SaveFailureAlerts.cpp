/*
 * Limits error messages about failed saves to one per run of failures, with one bit per store as
 * the only state. A failure sets the store's bit and shows the message, later failures stop at
 * that bit, and a successful save clears it. If the chats fail three times, save once and fail
 * again, the user sees two messages.
 */
#include "Features/Dashboard/SaveFailureAlerts.h"

#include "Localization/I18n.h"

SaveFailureAlerts::SaveFailureAlerts(std::function<void(const QString &message)> showError, QObject *parent)
    : QObject(parent)
    , m_showError(std::move(showError))
{
}

void SaveFailureAlerts::saveFailed(Store store, const QString &error)
{
    if (isFailing(store))
        return;
    // The enum value is the bit's index. The bitset has four bits for values 0 to 3, so a fifth
    // store needs a wider one, or set throws. The bit is set before the callback runs, so a
    // repeated failure raised from inside it stays silent.
    m_failing.set(size_t(store));
    if (m_showError)
        m_showError(message(store, error));
}

void SaveFailureAlerts::saved(Store store)
{
    m_failing.reset(size_t(store));
}

bool SaveFailureAlerts::isFailing(Store store) const
{
    return m_failing.test(size_t(store));
}

QString SaveFailureAlerts::message(Store store, const QString &error)
{
    switch (store) {
    case Store::Chats:
        return I18n::format(QStringLiteral("dashboard.saveFailed.chats"),
                            QStringLiteral("The chat could not be saved (%@). Free some disk space or check the "
                                           "permissions of its folder; it is kept here and saved again with the next change."),
                            {error});
    case Store::Budgets:
        return I18n::format(QStringLiteral("dashboard.saveFailed.budgets"),
                            QStringLiteral("The budget rules could not be saved (%@). Free some disk space or check the "
                                           "permissions of its folder; they are kept here and saved again with the next change."),
                            {error});
    case Store::TrustedSkills:
        return I18n::format(QStringLiteral("dashboard.saveFailed.trustedSkills"),
                            QStringLiteral("The list of skills installed from the catalog could not be saved (%@). Free "
                                           "some disk space or check the permissions of its folder; it is kept here and "
                                           "saved again with the next change."),
                            {error});
    case Store::InFlightRuns:
        return I18n::format(QStringLiteral("dashboard.saveFailed.inFlightRuns"),
                            QStringLiteral("The replies under way could not be recorded (%@). Free some disk space or "
                                           "check the permissions of its folder; the record is kept here and written "
                                           "again shortly."),
                            {error});
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new store has no text.
    return error;
}
