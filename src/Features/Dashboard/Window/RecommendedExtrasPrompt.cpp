/*
 * Raises the question about recommended extras and keeps the reply in QSettings. follow() watches
 * the service and passes its state to offerIfUnanswered(), which shows the prompt once the service
 * runs and no reply is stored. approve() and decline() both end in record(), which stores the
 * reply and takes the prompt down. The stored key is read afresh on each call, so there is no
 * cached copy to keep in step.
 */
#include "Features/Dashboard/Window/RecommendedExtrasPrompt.h"

#include "Core/Command/OrvaneService.h"
#include "Localization/I18n.h"

#include <QSettings>

namespace {
// Written to the settings and compared by installApproved(); with a changed text, a yes stored
// earlier would read as a no.
const QString approvedAnswer = QStringLiteral("approved");
const QString declinedAnswer = QStringLiteral("declined");

// "Skills: A, B" in the language's own list punctuation.
QString namesText(const char *key, const QStringList &names)
{
    if (names.isEmpty())
        return {};
    const QString separator = I18n::t(QStringLiteral("dashboard.recommended.toast.listSeparator"));
    return I18n::format(QLatin1String(key), std::nullopt, {names.join(separator)});
}
} // namespace

RecommendedExtrasPrompt::RecommendedExtrasPrompt(QObject *parent) : QObject(parent) {}

QString RecommendedExtrasPrompt::skillsText() const
{
    return namesText("dashboard.recommended.skills", m_skillNames);
}

QString RecommendedExtrasPrompt::pluginsText() const
{
    return namesText("dashboard.recommended.plugins", m_pluginNames);
}

bool RecommendedExtrasPrompt::hasAnswer() const
{
    return QSettings().contains(answerKey);
}

bool RecommendedExtrasPrompt::installApproved() const
{
    return QSettings().value(answerKey).toString() == approvedAnswer;
}

void RecommendedExtrasPrompt::follow(OrvaneService *service)
{
    if (m_service != service) {
        // The old service's connections go first, so its later status changes cannot raise the
        // prompt.
        if (m_service)
            disconnect(m_service, nullptr, this, nullptr);
        m_service = service;
        if (service) {
            connect(service, &OrvaneService::statusChanged, this,
                    [this] { offerIfUnanswered(m_service && m_service->status() == ServiceStatus::Running); });
        }
    }
    // A service that is already running may not change status again, so its present state is
    // checked here as well.
    offerIfUnanswered(service && service->status() == ServiceStatus::Running);
}

void RecommendedExtrasPrompt::offerIfUnanswered(bool serviceRunning)
{
    // A service that stops does not take down a prompt already shown.
    if (m_isPresented || !serviceRunning || hasAnswer())
        return;
    m_isPresented = true;
    Q_EMIT isPresentedChanged();
}

void RecommendedExtrasPrompt::setOffered(const QStringList &skillNames, const QStringList &pluginNames)
{
    if (m_skillNames == skillNames && m_pluginNames == pluginNames)
        return;
    m_skillNames = skillNames;
    m_pluginNames = pluginNames;
    Q_EMIT offeredChanged();
}

void RecommendedExtrasPrompt::approve()
{
    record(approvedAnswer);
}

void RecommendedExtrasPrompt::decline()
{
    record(declinedAnswer);
}

void RecommendedExtrasPrompt::record(const QString &answer)
{
    // Stored before the signal, so a slot on answered() that reads installApproved() gets the new
    // reply.
    QSettings().setValue(answerKey, answer);
    Q_EMIT answered();
    if (!m_isPresented)
        return;
    m_isPresented = false;
    Q_EMIT isPresentedChanged();
}
