#pragma once

#include "Features/Help/ViewModels/HelpAssistantViewModel.h"

#include <QObject>
#include <QRect>
#include <QtQml/qqmlregistration.h>

#include <functional>

// Opens and closes the help window. The conversation outlives the window:
// closing it keeps the assistant and its messages for the next opening.
class HelpAssistantWindowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app")
    Q_PROPERTY(HelpAssistantViewModel *assistant READ assistant CONSTANT)
    Q_PROPERTY(bool isWindowShown READ isWindowShown NOTIFY isWindowShownChanged)
    Q_PROPERTY(QStringList quickQuestionKeys READ quickQuestionKeys NOTIFY quickQuestionKeysChanged)
    // Where the window last was, so that one made anew (reopened, or rebuilt
    // under a new language) comes back in its place; empty until then.
    Q_PROPERTY(QRect windowGeometry READ windowGeometry WRITE setWindowGeometry NOTIFY windowGeometryChanged)

public:
    HelpAssistantWindowController(HelpAssistantOperations operations, std::function<std::optional<DashboardTab>()> currentPage,
                                  QObject *parent = nullptr);

    HelpAssistantViewModel *assistant() const { return m_assistant; }
    bool isWindowShown() const { return m_isWindowShown; }
    QStringList quickQuestionKeys() const { return m_quickQuestionKeys; }
    QRect windowGeometry() const { return m_windowGeometry; }
    void setWindowGeometry(const QRect &geometry);

    // Shows the window, or raises the one shown, with the quick questions of the current page.
    Q_INVOKABLE void showWindow();
    // Also what the window's own close button ends in: only the window goes.
    Q_INVOKABLE void closeWindow();

Q_SIGNALS:
    void isWindowShownChanged();
    void quickQuestionKeysChanged();
    void windowGeometryChanged();
    // The shown window is asked to come to the front.
    void raiseRequested();

private:
    void setWindowShown(bool shown);

    HelpAssistantViewModel *m_assistant;
    std::function<std::optional<DashboardTab>()> m_currentPage;
    QStringList m_quickQuestionKeys;
    QRect m_windowGeometry;
    bool m_isWindowShown = false;
};
