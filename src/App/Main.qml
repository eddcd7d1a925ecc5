import QtQuick
import QtQuick.Controls.Basic
import Zorvath.App
import Zorvath.DesignSystem
import Zorvath.Localization

ApplicationWindow {
    id: window

    // The application object; absent only in view tests of the window itself.
    property var app: null

    width: 1200
    height: 800
    minimumWidth: 960
    minimumHeight: 680
    visible: true
    title: "Zorvath"
    color: AppAppearance.windowBackgroundColor
    palette.highlight: AppAppearance.accentColor
    locale: Qt.locale(LanguageManager.effectiveLanguage)

    // The whole content is rebuilt under a new language; the long-lived state
    // objects of `app` are not.
    Loader {
        id: content
        objectName: "contentLoader"
        property string languageKey: LanguageManager.selectedLanguage
        anchors.fill: parent
        active: window.app !== null
        sourceComponent: mainContent
        onLanguageKeyChanged: {
            active = false
            active = Qt.binding(() => window.app !== null)
        }
    }

    Component {
        id: mainContent
        MainContentView {
            app: window.app
            Component.onCompleted: window.app.appearanceAction()
        }
    }

    UnifiedTooltipLayer {}

    TrayPopup {
        id: trayPopup
        delegate: window.app ? window.app.appDelegate : null
    }

    Connections {
        target: window.app ? window.app.appDelegate : null
        function onPopoverToggleRequested() { trayPopup.toggle() }
        function onZoomMainWindowRequested() { window.showMaximized() }
    }
}
