import QtQuick
import QtWebEngine
import Zorvath.DesignSystem
import Zorvath.Platform
import Zorvath.Features.FileEditor

// The HTML file as stored on disk. Its page reads only files of its own
// folder and nothing remote; a clicked web link opens in the default browser,
// and the page never navigates elsewhere.
Item {
    id: root

    required property string filePath

    HtmlPreviewContext {
        id: context
        filePath: root.filePath
    }

    // Made before the view below: loads the web engine and the app's schemes.
    WebEngineLoader {}

    WebEngineView {
        id: webView
        objectName: "htmlPreviewWebView"
        anchors.fill: parent
        // The web engine's profile type is not in the linter's type information.
        profile: context.profile // qmllint disable type
        backgroundColor: AppAppearance.windowBackgroundColor
        url: context.pageUrl

        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.errorPageEnabled: false
        settings.pluginsEnabled: false

        onNavigationRequested: request => {
            if (context.acceptsNavigation(request.url))
                return
            request.action = WebEngineNavigationRequest.IgnoreRequest
            if (request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation)
                context.followLink(request.url)
        }
        onNewWindowRequested: request => context.followLink(request.requestedUrl)
    }
}
