import QtQuick
import Zorvath.App
import Zorvath.Features.Dashboard

// The dashboard route. MainContentView loads it by its file only when the
// route is shown, so the sign-in gate and the start-up check never wait for
// the dashboard's views to compile.
DashboardView {
    required property AppServices services

    viewModel: services.dashboardViewModel
    pages: services.dashboardPages
    markdownWebContext: services.markdownWebContext
}
