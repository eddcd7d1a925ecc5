import QtQuick
import Zorvath.Features.Markdown
import QtWebEngine
import Zorvath.DesignSystem
import Zorvath.Platform

// An answer with math or HTML as a small web page that looks like part of
// the bubble: transparent, as tall as its text, faded in once measured. The
// native text stands in until then.
Item {
    id: root

    required property string content
    required property MarkdownWebContext webContext
    property string copyFallbackText: content
    property bool dark: AppAppearance.isDark

    property real pageHeight: 0
    property bool isWebViewReady: false
    readonly property bool measured: measuring.attempt < 0

    signal linkActivated(string link)
    signal ready()

    // Null while the page has no body yet; its load measures it again.
    readonly property string measureScript: "document.body ? JSON.stringify({h:Math.ceil(Math.max(document.body.getBoundingClientRect().height, 1)),w:document.body.clientWidth}) : null"
    readonly property int lastMeasureAttempt: 11

    implicitHeight: Math.max(pageHeight, 22)

    property double mountStart: Date.now()
    property bool mounted: false

    // What the page shows, so a content change can swap the body in place.
    property string lastSource: ""
    property bool lastDark: false
    property bool pageHasMath: false
    property bool isPageLoaded: false
    property var pendingBody: null
    // Builds run on a worker; only the newest one's result is shown.
    property int buildGeneration: 0

    Component.onCompleted: {
        loadPage()
        pageHeight = webContext.initialHeight(content)
        webContext.logWebView("markdown_mount", ["content_length", content.length, "initial_height", pageHeight])
        mounted = true
    }
    onPageHeightChanged: {
        if (!mounted || pageHeight <= 22)
            return
        webContext.logWebView("height_changed", ["content_length", content.length, "height", pageHeight,
                                                 "elapsed_ms", Date.now() - mountStart])
        ready()
    }
    onContentChanged: {
        if (content.trim() !== "") {
            readyTimer.stop()
            isWebViewReady = false
            mountStart = Date.now()
        }
        updatePage()
    }
    onDarkChanged: updatePage()

    function loadPage() {
        lastSource = content
        lastDark = dark
        pageHasMath = webContext.containsMath(content)
        isPageLoaded = false
        pendingBody = null
        webView.url = webContext.pageUrl(content, dark)
    }

    function updatePage() {
        if (!mounted || (content === lastSource && dark === lastDark))
            return
        // A new theme needs new colours, and new math needs KaTeX the page may lack.
        const reload = dark !== lastDark || (!pageHasMath && webContext.containsMath(content))
        // A blank update never replaces text already shown.
        if (!reload && content.trim() === "" && lastSource.trim() !== "")
            return
        lastSource = content
        lastDark = dark
        buildGeneration += 1
        webContext.requestBuild(root, buildGeneration, content, dark, reload)
    }

    function injectBody(body) {
        const script = "(function() {\n    var arr = " + JSON.stringify([body]) + ";\n"
            + "    document.body.innerHTML = arr[0];\n"
            + "    if (window.__qvxRenderMath) { window.__qvxRenderMath(document.body); }\n})();"
        webView.runJavaScript(script, function() { root.measureHeight(0) })
    }

    // Only a loaded page is measured: a resize during a load waits for it.
    function measureHeight(attempt) {
        if (attempt > lastMeasureAttempt || !isPageLoaded)
            return
        measuring.attempt = attempt
        measuring.interval = attempt === 0 ? 50 : 200
        measuring.restart()
    }

    function evaluateHeight() {
        if (!isPageLoaded)
            return
        if (webView.width <= 10) {
            webContext.logWebView("measure_deferred", ["attempt", measuring.attempt, "frame_width", webView.width])
            measuring.attempt += 1
            measuring.interval = 120 + 200
            if (measuring.attempt <= lastMeasureAttempt)
                measuring.restart()
            return
        }
        const attempt = measuring.attempt
        const scheduled = Date.now()
        webView.runJavaScript(measureScript, function(result) {
            if (typeof result !== "string")
                return
            let size = null
            try { size = JSON.parse(result) } catch (error) { return }
            if (!size || typeof size.h !== "number" || typeof size.w !== "number" || size.h <= 0)
                return
            root.webContext.logWebView("measure_height", ["attempt", attempt, "width", size.w,
                                                          "height", (size.h + 1), "elapsed_ms", Date.now() - scheduled])
            if (size.w <= 10) {
                root.webContext.logWebView("measure_retry", ["attempt", attempt, "width", size.w])
                root.measureHeight(attempt + 1)
                return
            }
            measuring.attempt = -1
            root.pageHeight = root.webContext.applyHeight(root.lastSource, size.h + 1, root.pageHeight)
            readyTimer.restart()
        })
    }

    // Answers the selection registry when the app's Copy command asks.
    function readSelection() {
        webView.runJavaScript("window.getSelection().toString()", function(selection) {
            root.webContext.selectionRegistry.deliverSelection(root, typeof selection === "string" ? selection : "")
        })
    }

    function copySelectionOrFallback() {
        webView.runJavaScript("window.getSelection().toString()", function(selection) {
            if (root.webContext.selectionRegistry.copyText(typeof selection === "string" ? selection : "", root.copyFallbackText))
                webView.runJavaScript("window.getSelection().removeAllRanges()")
        })
    }

    Connections {
        target: root.webContext
        function onPageBuilt(view: QtObject, generation: int, url: url, hasMath: bool) {
            if (view !== root || generation !== root.buildGeneration)
                return
            root.pageHasMath = hasMath
            root.isPageLoaded = false
            root.pendingBody = null
            webView.url = url
        }
        function onBodyBuilt(view: QtObject, generation: int, body: string) {
            if (view !== root || generation !== root.buildGeneration)
                return
            if (root.isPageLoaded)
                root.injectBody(body)
            else
                root.pendingBody = body
        }
    }

    Timer {
        id: measuring
        property int attempt: 0
        onTriggered: root.evaluateHeight()
    }

    Timer {
        id: readyTimer
        interval: 30
        onTriggered: {
            if (root.isWebViewReady)
                return
            root.webContext.logWebView("markdown_ready", ["content_length", root.content.length, "height", root.pageHeight,
                                                          "elapsed_ms", Date.now() - root.mountStart])
            root.isWebViewReady = true
            root.ready()
        }
    }

    NativeMarkdownView {
        width: root.width
        content: root.content
        visible: opacity > 0
        opacity: !root.isWebViewReady && root.content.trim() !== "" ? 0.94 : 0
        Behavior on opacity { NumberAnimation { duration: Units.durationFast; easing.type: Easing.InOutQuad } }
    }

    // Made before the view below: loads the web engine and the app's schemes.
    WebEngineLoader {}

    WebEngineView {
        id: webView
        objectName: "markdownWebView"
        width: root.width
        height: root.implicitHeight
        // The web engine's profile type is not in the linter's type information.
        profile: root.webContext.profile // qmllint disable type
        backgroundColor: "transparent"
        opacity: root.isWebViewReady ? 1 : 0.01
        Behavior on opacity { NumberAnimation { duration: Units.durationFast; easing.type: Easing.InOutQuad } }

        settings.javascriptCanOpenWindows: false
        settings.localContentCanAccessFileUrls: false
        settings.localContentCanAccessRemoteUrls: false
        settings.errorPageEnabled: false
        settings.showScrollBars: false
        settings.pluginsEnabled: false

        onWidthChanged: resizeDelay.restart()
        onActiveFocusChanged: if (activeFocus) root.webContext.selectionRegistry.setActiveView(root)
        onLoadingChanged: loadingInfo => {
            if (loadingInfo.status !== WebEngineView.LoadSucceededStatus)
                return
            root.isPageLoaded = true
            if (root.pendingBody !== null) {
                const body = root.pendingBody
                root.pendingBody = null
                root.injectBody(body)
            } else {
                root.measureHeight(0)
            }
        }
        onNavigationRequested: request => {
            if (request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation) {
                request.action = WebEngineNavigationRequest.IgnoreRequest
                root.linkActivated(request.url.toString())
            } else if (request.url.toString().indexOf("qvxmarkdown:") !== 0) {
                request.action = WebEngineNavigationRequest.IgnoreRequest
            }
        }
        onNewWindowRequested: request => root.linkActivated(request.requestedUrl.toString())

        Shortcut {
            sequences: [StandardKey.Copy] // qmllint disable unqualified
            enabled: webView.activeFocus && root.copyFallbackText !== ""
            onActivated: root.copySelectionOrFallback()
        }
    }

    // The page never scrolls: a wheel over it scrolls the chat around it.
    // Above the page, this item takes wheel events only; clicks and drags
    // still reach the page for selecting and links.
    Item {
        objectName: "wheelPassThrough"
        anchors.fill: webView
        WheelHandler {
            onWheel: event => {
                const flickable = root.enclosingFlickable()
                if (!flickable) {
                    event.accepted = false
                    return
                }
                root.scrollBy(flickable, event.pixelDelta.y !== 0 ? event.pixelDelta.y : event.angleDelta.y / 120 * root.wheelStep,
                              event.pixelDelta.x !== 0 ? event.pixelDelta.x : event.angleDelta.x / 120 * root.wheelStep)
            }
        }
    }

    // Pixels one notch of a wheel moves the chat.
    readonly property real wheelStep: 3 * Units.spacingXL

    function enclosingFlickable() {
        for (let item = root.parent; item; item = item.parent) {
            if (item instanceof Flickable)
                return item
        }
        return null
    }

    function scrollBy(flickable: Flickable, dy: real, dx: real) {
        const maxY = Math.max(flickable.originY, flickable.originY + flickable.contentHeight - flickable.height)
        const maxX = Math.max(flickable.originX, flickable.originX + flickable.contentWidth - flickable.width)
        flickable.contentY = Math.min(Math.max(flickable.contentY - dy, flickable.originY), maxY)
        flickable.contentX = Math.min(Math.max(flickable.contentX - dx, flickable.originX), maxX)
    }

    Timer {
        id: resizeDelay
        interval: 150
        onTriggered: root.measureHeight(0)
    }
}
