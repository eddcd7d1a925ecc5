#pragma once

#include "HarnessViewHost.h"

// The window's page area (DetailContentView) as the window builds it, over a
// dashboard harness, shown in a window of its own.
struct PageAreaHost : HarnessViewHost
{
    QQuickItem *build() { return showOver(harness.build()); }

    // Over a dashboard the harness has made, whatever it has settled.
    QQuickItem *showOver(DashboardViewModel &vm)
    {
        return show("import Zorvath.Features.Dashboard\nDetailContentView { width: 800; height: 600 }",
                    {{QStringLiteral("dashboard"), QVariant::fromValue(&vm)},
                     {QStringLiteral("windowState"), QVariant::fromValue(harness.window.windowState)},
                     {QStringLiteral("agentSettings"), QVariant::fromValue(harness.window.selectedAgent->editor())},
                     {QStringLiteral("pages"), QVariant::fromValue(&harness.buildPages())}});
    }
};
