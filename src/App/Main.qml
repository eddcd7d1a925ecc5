import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Zorvath.App
import Zorvath.Core.Update
import Zorvath.DesignSystem
import Zorvath.Localization

ApplicationWindow {
    id: window

    // The application object; null only in view tests of the window itself.
    required property OrvaneInstallerApp app

    width: 1200
    height: 800
    minimumWidth: 960
    minimumHeight: 680
    visible: true
    title: qsTr("Zorvath")
    color: AppAppearance.windowBackgroundColor
    // Stock controls take their colours from the palette: follow the
    // appearance, with highlighted buttons in the accent colour.
    palette.highlight: AppAppearance.accentColor
    palette.highlightedText: AppAppearance.onAccentColor
    palette.window: AppAppearance.windowBackgroundColor
    palette.windowText: AppAppearance.labelColor
    palette.base: AppAppearance.controlBackgroundColor
    palette.alternateBase: AppAppearance.cardBackgroundColor
    palette.text: AppAppearance.labelColor
    palette.placeholderText: AppAppearance.tertiaryLabelColor
    palette.button: AppAppearance.controlFillColor
    palette.buttonText: AppAppearance.labelColor
    palette.mid: AppAppearance.separatorColor
    palette.dark: AppAppearance.accentColor
    palette.brightText: AppAppearance.onAccentColor
    palette.light: AppAppearance.cardBackgroundColor
    // The linter of Qt 6.4 knows no type for the window's locale property.
    locale: Qt.locale(LanguageManager.effectiveLanguage) // qmllint disable type

    // The whole content is rebuilt under a new language; the long-lived state
    // objects of `app`, its view state store among them, are not.
    LanguageScopedLoader {
        id: contentLoader
        objectName: "contentLoader"
        anchors.fill: parent
        canLoad: window.app !== null
        sourceComponent: mainContent
        onLoaded: window.app.appearanceAction(contentLoader.item)
    }

    // Loaded components read this view's ids. The linter of Qt 6.4 flags that
    // unless the components are bound to their context, and its Loader cannot
    // load bound components.
    // qmllint disable unqualified
    Component {
        id: mainContent
        MainContentView {
            services: window.app.services
            authManager: window.app.authManager
            viewState: window.app.viewState
            appUpdater: window.app.appUpdater
        }
    }
    // qmllint enable unqualified

    // The tooltip layer is made from its file when the first tooltip is
    // asked for, before that request is presented, so a start compiles and
    // builds none of it.
    FileLoader {
        objectName: "tooltipLayerLoader"
        anchors.fill: parent
        file: "qrc:/qt/qml/Zorvath/DesignSystem/Components/UnifiedTooltipLayer.qml"
        isWanted: UnifiedTooltipPresenter.activeId !== ""
        keepsItem: true
    }

    // The updater's window, outside the content so a change of language keeps
    // it. It is loaded from its file the first time the updater shows it, so
    // a start compiles and builds no second window.
    FileLoader {
        id: updaterWindow
        objectName: "updaterWindowLoader"
        readonly property UpdaterController controller: window.app ? window.app.appUpdater.updaterController : null
        file: "qrc:/qt/qml/Zorvath/Features/Update/UpdaterWindow.qml"
        isWanted: updaterWindow.controller !== null && updaterWindow.controller.windowVisible
        keepsItem: true
        initialProperties: ({ controller: updaterWindow.controller })
    }

    Shortcut {
        sequences: [StandardKey.Quit] // qmllint disable unqualified
        context: Qt.ApplicationShortcut
        enabled: window.app !== null
        onActivated: window.app.appDelegate.quitApp()
    }

    // The tray icon's popup window is made from its file at the first click
    // on the icon, then kept, so a start builds no second window.
    FileLoader {
        id: trayPopup
        file: Qt.resolvedUrl("Views/TrayPopup.qml")
        keepsItem: true
        initialProperties: ({ appDelegate: Qt.binding(() => window.app ? window.app.appDelegate : null) })

        function toggle() {
            trayPopup.isWanted = true
            const popup = trayPopup.item as TrayPopup
            if (!popup.visible)
                popup.returnFocusTo = window.active ? window : null
            popup.toggle()
        }
    }

    // A window given the keyboard back (after Help or the tray popup) keeps
    // its focused control, but the control takes the window's activation as
    // its focus reason and hides its focus ring: it gets the reason back.
    property Item keyboardFocusItem: null
    property int keyboardFocusReason: Qt.OtherFocusReason
    onActiveFocusItemChanged: focusReasonCheck.restart()
    onActiveChanged: focusReasonCheck.restart()
    Timer {
        id: focusReasonCheck
        interval: 0
        onTriggered: {
            const control = window.activeFocusItem as T.Control
            if (!control)
                return
            if (control === window.keyboardFocusItem && control.focusReason === Qt.ActiveWindowFocusReason) {
                control.focusReason = window.keyboardFocusReason
                return
            }
            window.keyboardFocusItem = control
            window.keyboardFocusReason = control.focusReason
        }
    }

    Connections {
        target: window.app ? window.app.appDelegate : null
        function onPopoverToggleRequested() { trayPopup.toggle() }
        function onZoomMainWindowRequested() { window.showMaximized() }
    }
}
