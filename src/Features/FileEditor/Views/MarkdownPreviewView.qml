import QtQuick
import QtWebEngine
import Zorvath.DesignSystem
import Zorvath.Platform
import Zorvath.Features.FileEditor
import Zorvath.Features.Markdown

// The working copy rendered as Markdown, math typeset, in the palette of the
// appearance. The page reloads only when the text or the appearance changes;
// a clicked web link opens outside, other navigations are dropped.
Item {
    id: root

    required property FileEditorPanelViewModel panel
    required property MarkdownWebContext webContext

    // Made before the view below: loads the web engine and the app's schemes.
    WebEngineLoader {}

    WebEngineView {
        id: webView
        objectName: "markdownPreviewWebView"
        anchors.fill: parent
        // The web engine's profile type is not in the linter's type information.
        profile: root.webContext.profile // qmllint disable type
        // The page asked for and the last one loaded in full: they differ while
        // a page in the other palette is on its way, after a change of appearance.
        property url pageUrl: root.panel.markdownPageUrl(root.panel.content, AppAppearance.isDark)
        property url shownUrl

        backgroundColor: AppAppearance.windowBackgroundColor
        url: webView.pageUrl
        onLoadingChanged: info => {
            if (info.status === WebEngineLoadingInfo.LoadSucceededStatus)
                webView.shownUrl = info.url
        }

        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.errorPageEnabled: false
        settings.pluginsEnabled: false

        onNavigationRequested: request => {
            if (request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation) {
                request.action = WebEngineNavigationRequest.IgnoreRequest
                root.panel.openLink(request.url)
            } else if (request.url.toString().indexOf("qvxmarkdown:") !== 0) {
                request.action = WebEngineNavigationRequest.IgnoreRequest
            }
        }
        onNewWindowRequested: request => root.panel.openLink(request.requestedUrl)
    }
}
