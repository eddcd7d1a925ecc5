/*
 * Keeps at most one session alive, as a child of the host. `open` hands back the present session
 * or makes one, and `close` deletes it.
 */
#include "TerminalSessionHost.h"

#include "ShellLaunchPlan.h"
#include "TerminalSession.h"

#include "Platform/HomeDirectory.h"

#include <QProcessEnvironment>

TerminalSessionHost::TerminalSessionHost(QObject *parent)
    : QObject(parent)
{
}

TerminalSession *TerminalSessionHost::session() const
{
    return m_session;
}

TerminalSession *TerminalSessionHost::open(int rows, int cols, const QString &workspacePath)
{
    if (m_session)
        return m_session;
    m_session = new TerminalSession(rows, cols, this);
    const ShellLaunchPlan plan =
        ShellLaunchPlan::make(QProcessEnvironment::systemEnvironment(), workspacePath, HomeDirectory::path());
    // A session whose shell failed to start is kept to show the error, so later `open` calls
    // return it until `close`.
    if (const auto started = m_session->start(plan); !started)
        m_session->showNotice(started.error());
    return m_session;
}

void TerminalSessionHost::close()
{
    delete m_session;
}
