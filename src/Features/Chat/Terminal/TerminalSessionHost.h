#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class TerminalSession;

// Owns the terminal panel's shell apart from the view that draws it, so a
// view rebuilt under a new language takes up the same shell, screen and
// scrollback. Only closing the panel ends the shell.
class TerminalSessionHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the window state")

public:
    explicit TerminalSessionHost(QObject *parent = nullptr);

    // The shell of the panel, or none while closed.
    TerminalSession *session() const;
    // The shell already running, or a new one in `workspacePath` (the home
    // folder when that is missing), its failure to start written on its screen.
    TerminalSession *open(int rows, int cols, const QString &workspacePath);
    // Hangs up the shell and forgets its screen.
    void close();

private:
    QPointer<TerminalSession> m_session;
};
