/*
 * Holds a copy of the commander settings for the popover and sends edits out as whole new
 * settings. An edit goes through changeConfig(), which alters a copy and gives it to the callback;
 * m_config itself changes only when present() brings new settings in. The text of the custom
 * time-out and the open state of the popover live only here and have signals of their own.
 */
#include "Features/Collab/Panel/CollabPanelSettings.h"

#include "Features/Collab/Panel/CustomTimeout.h"
#include "Localization/I18n.h"

CollabPanelSettings::CollabPanelSettings(QObject *parent)
    : QObject(parent)
{
}

void CollabPanelSettings::present(const CommanderConfig &config, SetConfig setConfig)
{
    // Stored before the comparison, so a new callback is taken even with equal settings.
    m_setConfig = std::move(setConfig);
    if (m_config == config)
        return;
    m_config = config;
    Q_EMIT configChanged();
}

QString CollabPanelSettings::timeoutHelpText() const
{
    return I18n::format(QStringLiteral("collab.settings.timeoutHelp"), std::nullopt, {m_config.timeoutDisplay()});
}

void CollabPanelSettings::setCustomTimeoutHours(const QString &text)
{
    // Without this check an unchanged text would still notify the bindings.
    if (m_customTimeoutHours == text)
        return;
    m_customTimeoutHours = text;
    Q_EMIT customTimeoutHoursChanged();
}

bool CollabPanelSettings::customTimeoutValid() const
{
    return CustomTimeout::seconds(m_customTimeoutHours).has_value();
}

void CollabPanelSettings::setShowConfigPopover(bool show)
{
    if (m_showConfigPopover == show)
        return;
    m_showConfigPopover = show;
    Q_EMIT showConfigPopoverChanged();
}

void CollabPanelSettings::changeConfig(const std::function<void(CommanderConfig &config)> &change)
{
    // The copy starts from the last presented settings, so fields the change does not touch keep
    // their values.
    CommanderConfig config = m_config;
    change(config);
    if (m_setConfig)
        m_setConfig(config);
}

void CollabPanelSettings::chooseAgentTimeout(int seconds)
{
    changeConfig([seconds](CommanderConfig &config) { config.agentTimeout = seconds; });
    // A valid entry left in the field would be applied over this preset by saveConfig().
    setCustomTimeoutHours({});
}

void CollabPanelSettings::chooseMaxConcurrency(int count)
{
    changeConfig([count](CommanderConfig &config) { config.maxConcurrency = count; });
}

void CollabPanelSettings::chooseProgressHistoryLimit(int characters)
{
    changeConfig([characters](CommanderConfig &config) { config.progressHistoryLimit = characters; });
}

void CollabPanelSettings::applyCustomTimeout()
{
    const std::optional<int> seconds = CustomTimeout::seconds(m_customTimeoutHours);
    if (!seconds)
        return;
    changeConfig([seconds](CommanderConfig &config) { config.agentTimeout = *seconds; });
}

void CollabPanelSettings::prefillCustomTimeout()
{
    // Without a value from prefill(), whatever the field holds stays.
    if (const std::optional<QString> hours = CustomTimeout::prefill(m_config.agentTimeout))
        setCustomTimeoutHours(*hours);
}

void CollabPanelSettings::resetConfig()
{
    changeConfig([](CommanderConfig &config) { config = CommanderConfig(); });
    setCustomTimeoutHours({});
}

void CollabPanelSettings::saveConfig()
{
    applyCustomTimeout();
    // An empty change still hands the settings over, so the callback runs even when the custom
    // entry was not valid.
    changeConfig([](CommanderConfig &) {});
    setShowConfigPopover(false);
}
