#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class AgentPagesViewModel;
class ChatPageViewModel;
Q_MOC_INCLUDE("Features/Agents/Core/AgentPagesViewModel.h")
class StatusPageViewModel;
Q_MOC_INCLUDE("Features/Chat/ViewModels/ChatPageViewModel.h")
Q_MOC_INCLUDE("Features/Status/ViewModels/StatusPageViewModel.h")

// The window's pages, one view model each. The app builds them with the
// operations they need from their host; the page area hands each page view
// its own. They outlive the views, so a page's state survives a change of
// language.
class DashboardPages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the app's service container")
    Q_PROPERTY(StatusPageViewModel *statusPage READ statusPage CONSTANT)
    Q_PROPERTY(ChatPageViewModel *chatPage READ chatPage CONSTANT)
    Q_PROPERTY(AgentPagesViewModel *agentPages READ agentPages CONSTANT)

public:
    struct Pages
    {
        StatusPageViewModel *status = nullptr;
        ChatPageViewModel *chat = nullptr;
        AgentPagesViewModel *agents = nullptr;
    };
    // The pages are built with this holder as their parent.
    using Builder = std::function<Pages(QObject *owner)>;

    explicit DashboardPages(const Builder &build, QObject *parent = nullptr);

    StatusPageViewModel *statusPage() const { return m_pages.status; }
    ChatPageViewModel *chatPage() const { return m_pages.chat; }
    AgentPagesViewModel *agentPages() const { return m_pages.agents; }

private:
    Pages m_pages;
};
