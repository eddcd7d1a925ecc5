#pragma once

#include "Features/Collab/Commander/CommanderConfig.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The collaboration panel's settings popover: the commander settings as the
// engine last published them, the custom time-out being typed and whether
// the popover is open. Every change goes to the engine, which saves it.
class CollabPanelSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the collaboration panel")
    Q_PROPERTY(int agentTimeout READ agentTimeout NOTIFY configChanged)
    Q_PROPERTY(int maxConcurrency READ maxConcurrency NOTIFY configChanged)
    Q_PROPERTY(int progressHistoryLimit READ progressHistoryLimit NOTIFY configChanged)
    Q_PROPERTY(QString timeoutHelpText READ timeoutHelpText NOTIFY configChanged)
    Q_PROPERTY(QString customTimeoutHours READ customTimeoutHours WRITE setCustomTimeoutHours NOTIFY
                   customTimeoutHoursChanged)
    Q_PROPERTY(bool customTimeoutValid READ customTimeoutValid NOTIFY customTimeoutHoursChanged)
    Q_PROPERTY(bool showConfigPopover READ showConfigPopover WRITE setShowConfigPopover NOTIFY
                   showConfigPopoverChanged)

public:
    using SetConfig = std::function<void(const CommanderConfig &config)>;

    explicit CollabPanelSettings(QObject *parent = nullptr);

    // The engine's settings, and how to hand it changed ones.
    void present(const CommanderConfig &config, SetConfig setConfig);

    const CommanderConfig &config() const { return m_config; }
    int agentTimeout() const { return m_config.agentTimeout; }
    int maxConcurrency() const { return m_config.maxConcurrency; }
    int progressHistoryLimit() const { return m_config.progressHistoryLimit; }
    QString timeoutHelpText() const;
    QString customTimeoutHours() const { return m_customTimeoutHours; }
    void setCustomTimeoutHours(const QString &text);
    bool customTimeoutValid() const;
    bool showConfigPopover() const { return m_showConfigPopover; }
    void setShowConfigPopover(bool show);

    // A preset also empties the custom field.
    Q_INVOKABLE void chooseAgentTimeout(int seconds);
    Q_INVOKABLE void chooseMaxConcurrency(int count);
    Q_INVOKABLE void chooseProgressHistoryLimit(int characters);
    // Takes a valid custom entry as the time-out; leaves everything else alone.
    Q_INVOKABLE void applyCustomTimeout();
    // On opening the popover: a time-out no preset offers, in hours.
    Q_INVOKABLE void prefillCustomTimeout();
    Q_INVOKABLE void resetConfig();
    // The Save button: the custom entry, a save, and the popover closes.
    Q_INVOKABLE void saveConfig();

Q_SIGNALS:
    void configChanged();
    void customTimeoutHoursChanged();
    void showConfigPopoverChanged();

private:
    void changeConfig(const std::function<void(CommanderConfig &config)> &change);

    CommanderConfig m_config;
    SetConfig m_setConfig;
    QString m_customTimeoutHours;
    bool m_showConfigPopover = false;
};
