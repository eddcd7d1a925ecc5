/*
 * Remembers whether the help window should be up and where it was, and signals changes so that a
 * view can follow; no window is created here. Opening first takes over the current page's quick
 * questions and looks at the gateway again, then sets the shown flag.
 */
#include "Features/Help/ViewModels/HelpAssistantWindowController.h"

HelpAssistantWindowController::HelpAssistantWindowController(HelpAssistantOperations operations,
                                                             std::function<std::optional<DashboardTab>()> currentPage, QObject *parent)
    : QObject(parent)
    , m_assistant(new HelpAssistantViewModel(std::move(operations), this))
    , m_currentPage(std::move(currentPage))
{
}

void HelpAssistantWindowController::showWindow()
{
    const QStringList keys = HelpAssistantViewModel::quickQuestionKeys(m_currentPage ? m_currentPage() : std::nullopt);
    if (keys != m_quickQuestionKeys) {
        m_quickQuestionKeys = keys;
        Q_EMIT quickQuestionKeysChanged();
    }
    m_assistant->refreshAnswerSource();
    // Tested before the flag is set, so a first opening does not also ask for a raise.
    if (m_isWindowShown)
        Q_EMIT raiseRequested();
    setWindowShown(true);
}

void HelpAssistantWindowController::closeWindow()
{
    setWindowShown(false);
}

void HelpAssistantWindowController::setWindowShown(bool shown)
{
    if (m_isWindowShown == shown)
        return;
    m_isWindowShown = shown;
    Q_EMIT isWindowShownChanged();
}

void HelpAssistantWindowController::setWindowGeometry(const QRect &geometry)
{
    if (m_windowGeometry == geometry)
        return;
    m_windowGeometry = geometry;
    Q_EMIT windowGeometryChanged();
}
