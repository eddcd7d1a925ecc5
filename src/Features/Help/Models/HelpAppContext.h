#pragma once

#include <QString>

// What the help agent is told of the app's state with each question.
struct HelpAppContext
{
    // The selected page's raw name ("Chat", "Status", …).
    QString activePage;
    // "Running", "Stopped", "Starting", "Stopping", "Error" or "Unknown".
    QString serviceStatus;
    QString version;
    QString providerKey;
    int port = 0;
};
