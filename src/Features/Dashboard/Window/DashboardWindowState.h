#pragma once

#include "Features/Chat/Models/ChatMessage.h"
#include "Pages/DashboardTab.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Pages/SettingsPageSection.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ChatRuntimeState;
class DashboardViewModel;
class InspectorBus;
class InspectorColumnState;
class RecommendedExtrasPrompt;
class SessionNavigationState;
class SessionTitleUserMessageListModel;
class TerminalSessionHost;

Q_MOC_INCLUDE("Features/Dashboard/Window/InspectorColumnState.h")
Q_MOC_INCLUDE("Features/Dashboard/Window/RecommendedExtrasPrompt.h")
Q_MOC_INCLUDE("Features/Dashboard/Window/SessionTitleUserMessageListModel.h")
Q_MOC_INCLUDE("Features/Chat/Terminal/TerminalSessionHost.h")

// What the main window shows besides the pages: the inspector column, the
// terminal panel below the chat, the collaboration side panel, the open chat's
// title chip and the folder the inspector browses. It lives with the dashboard
// so a rebuilt window (a change of language) finds it as it was.
class DashboardWindowState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the window's composition")
    Q_PROPERTY(bool chatPageShowing READ chatPageShowing NOTIFY chatPageShowingChanged)
    Q_PROPERTY(InspectorColumnState *inspector READ inspector CONSTANT)
    Q_PROPERTY(RecommendedExtrasPrompt *recommendedExtras READ recommendedExtras CONSTANT)
    Q_PROPERTY(bool terminalOpen READ terminalOpen WRITE setTerminalOpen NOTIFY terminalChanged)
    Q_PROPERTY(TerminalSessionHost *terminalSessions READ terminalSessions CONSTANT)
    Q_PROPERTY(double terminalHeight READ terminalHeight WRITE setTerminalHeight NOTIFY terminalChanged)
    Q_PROPERTY(QString terminalWorkspacePath READ terminalWorkspacePath NOTIFY terminalChanged)
    Q_PROPERTY(QString requestedUserMessageJumpId READ requestedUserMessageJumpId WRITE setRequestedUserMessageJumpId
                   NOTIFY requestedUserMessageJumpIdChanged)
    Q_PROPERTY(bool showCollabPanel READ showCollabPanel WRITE setShowCollabPanel NOTIFY collabPanelChanged)
    Q_PROPERTY(bool collabPanelCollapsed READ collabPanelCollapsed WRITE setCollabPanelCollapsed NOTIFY collabPanelChanged)
    Q_PROPERTY(double collabPanelWidth READ collabPanelWidth NOTIFY collabPanelChanged)
    Q_PROPERTY(QString sessionTitle READ sessionTitle NOTIFY sessionTitleChanged)
    Q_PROPERTY(SessionTitleUserMessageListModel *userMessages READ userMessages CONSTANT)
    Q_PROPERTY(QString workspaceRootName READ workspaceRootName NOTIFY workspaceRootChanged)
    Q_PROPERTY(QString workspaceRootPath READ workspaceRootPath NOTIFY workspaceRootChanged)
    Q_PROPERTY(bool workspaceRootIsProjectBound READ workspaceRootIsProjectBound NOTIFY workspaceRootChanged)
    Q_PROPERTY(bool isSettingsPresented READ isSettingsPresented NOTIFY presentationChanged)
    Q_PROPERTY(SettingsPageSections::SettingsPageSection settingsSection READ settingsSection WRITE openSettingsSection
                   NOTIFY presentationChanged)

public:
    static constexpr double collabPanelMinWidth = 220;
    static constexpr double collabPanelMaxWidth = 500;
    static constexpr double collabPanelDefaultWidth = 320;
    // Whether the collaboration panel shows, and folded, kept for the next start.
    static constexpr const char *collabPanelShownKey = "collabPanel.shown";
    static constexpr const char *collabPanelCollapsedKey = "collabPanel.collapsed";

    // A child of the dashboard, following its page, the chat selection and the chats' messages.
    DashboardWindowState(DashboardViewModel *dashboard, SessionNavigationState *navigation, ChatRuntimeState *chat);

    static bool isChatPage(DashboardTab tab) { return tab == DashboardTab::Chat; }
    bool chatPageShowing() const;
    InspectorColumnState *inspector() const { return m_inspector; }
    RecommendedExtrasPrompt *recommendedExtras() const { return m_recommendedExtras; }
    // Carries the file-open requests to the inspector pane.
    InspectorBus *inspectorBus() const { return m_inspectorBus; }
    // A file another view wants in the inspector: the column opens (on the
    // chat page) and the pane hears the request, or takes it when it shows.
    void previewFileInInspector(const QString &path);

    bool terminalOpen() const { return m_terminalOpen; }
    // Closing ends the panel's shell; a rebuilt panel takes up the running one.
    void setTerminalOpen(bool open);
    TerminalSessionHost *terminalSessions() const { return m_terminalSessions; }
    double terminalHeight() const { return m_terminalHeight; }
    // The selected agent's workspace, where a newly opened terminal starts;
    // a project chat's terminal starts there too, not in the project folder.
    QString terminalWorkspacePath() const;
    void setTerminalHeight(double height);
    QString requestedUserMessageJumpId() const { return m_requestedUserMessageJumpId; }
    void setRequestedUserMessageJumpId(const QString &messageId);

    bool showCollabPanel() const { return m_showCollabPanel; }
    void setShowCollabPanel(bool show);
    bool collabPanelCollapsed() const { return m_collabPanelCollapsed; }
    void setCollabPanelCollapsed(bool collapsed);
    double collabPanelWidth() const { return m_collabPanelWidth; }
    // A drag of the panel's handle, by its horizontal travel since it began.
    Q_INVOKABLE void dragCollabPanel(double translation);
    Q_INVOKABLE void endCollabPanelDrag();

    // Empty while no chip shows: off the chat page, no messages in memory yet,
    // or a blank title.
    QString sessionTitle() const { return m_sessionTitle; }
    SessionTitleUserMessageListModel *userMessages() const { return m_userMessages; }

    QString workspaceRootName() const { return m_workspaceRootName; }
    QString workspaceRootPath() const { return m_workspaceRootPath; }
    bool workspaceRootIsProjectBound() const { return m_workspaceRootIsProjectBound; }

    // The whole window shows the settings shell on one page, or the app
    // workspace; outside the settings the page reads as the first one.
    bool isSettingsPresented() const { return m_settingsSection.has_value(); }
    SettingsPageSection settingsSection() const { return m_settingsSection.value_or(SettingsPageSection::Profile); }
    Q_INVOKABLE void openSettingsSection(SettingsPageSections::SettingsPageSection section);
    Q_INVOKABLE void returnToApp();

Q_SIGNALS:
    void chatPageShowingChanged();
    void terminalChanged();
    void requestedUserMessageJumpIdChanged();
    void collabPanelChanged();
    void sessionTitleChanged();
    void workspaceRootChanged();
    void presentationChanged();

private:
    void rememberCollabPanel() const;
    void followSelectedTab();
    void refreshSessionTitle();
    void refreshWorkspaceRoot();

    DashboardViewModel *m_dashboard;
    SessionNavigationState *m_navigation;
    ChatRuntimeState *m_chat;
    InspectorColumnState *m_inspector;
    InspectorBus *m_inspectorBus;
    RecommendedExtrasPrompt *m_recommendedExtras;
    SessionTitleUserMessageListModel *m_userMessages;
    TerminalSessionHost *m_terminalSessions;
    bool m_terminalOpen = false;
    double m_terminalHeight = 120;
    QString m_requestedUserMessageJumpId;
    bool m_showCollabPanel = false;
    bool m_collabPanelCollapsed = false;
    double m_collabPanelWidth = collabPanelDefaultWidth;
    double m_collabDragStartWidth = collabPanelDefaultWidth;
    QString m_sessionTitle;
    QString m_workspaceRootName;
    QString m_workspaceRootPath;
    bool m_workspaceRootIsProjectBound = false;
    std::optional<SettingsPageSection> m_settingsSection;
};
