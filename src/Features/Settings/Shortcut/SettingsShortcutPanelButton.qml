import QtQuick
import Zorvath.Features.Settings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The sidebar's "Settings" row. A click opens the shortcut panel just above
// it instead of switching pages; the panel carries the shortcut menu.
AbstractButton {
    id: root

    required property SettingsShortcutMenuViewModel shortcutState
    // True while the window shows its settings page.
    property bool isActive: false
    // The row's background while highlighted (panel shown or page active), and otherwise.
    property color highlightedColor: Qt.alpha(AppAppearance.primaryColor, 0.085)
    property color plainColor: "transparent"
    readonly property alias isPanelPresented: coordinator.isPresented

    signal loadShortcutData
    signal beforeToggle
    signal openSettingsSection(string section)

    implicitHeight: root.implicitContentHeight + root.topPadding + root.bottomPadding
    hoverEnabled: true
    Accessible.name: I18n.t("Settings")
    Accessible.onPressAction: root.clicked()
    focusPolicy: Qt.TabFocus
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing { shown: root.visualFocus; radius: Units.radiusM }

    // The panel takes the keyboard when it opens; Esc closes it and the
    // keyboard comes back to the row.
    Connections {
        target: coordinator
        function onIsPresentedChanged() {
            if (!coordinator.isPresented && panel.activeFocus)
                root.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    onClicked: {
        root.beforeToggle()
        coordinator.toggle()
    }

    background: Rectangle {
        radius: Units.radiusM
        color: coordinator.isPresented || root.isActive ? root.highlightedColor : root.plainColor
    }
    contentItem: RowLayout {
        spacing: 10

        SymbolIcon {
            Layout.leftMargin: 8
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            name: "gearshape"
            color: AppAppearance.labelColor
        }
        Text {
            Layout.fillWidth: true
            Layout.rightMargin: 8
            text: I18n.t("Settings")
            font.pixelSize: Units.fontBodyLarge
            color: AppAppearance.labelColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    topPadding: 8
    bottomPadding: 8

    SettingsShortcutPanelCoordinator {
        id: coordinator
        anchor: root
    }

    // The panel lies over the whole window, above the row.
    FocusScope {
        id: panel
        objectName: "settingsShortcutPanel"
        parent: root.Window.contentItem
        Keys.onEscapePressed: coordinator.isPresented = false
        // While the panel itself holds the focus, Tab goes to its first row.
        Keys.onTabPressed: panel.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
        onVisibleChanged: if (visible && coordinator.isPresented) panel.forceActiveFocus()
        z: 2000
        visible: coordinator.isShown
        x: coordinator.panelRect.x
        y: coordinator.panelRect.y
        width: coordinator.panelRect.width
        height: coordinator.panelRect.height

        // The menu is made from its file at the first request, before the
        // panel is placed, so the placement knows its size; then kept.
        FileLoader {
            id: menu
            width: parent.width
            height: Math.min(menu.implicitHeight, parent.height)
            // The glass's shadow spills past the card unless a short window cuts the card.
            clip: menu.implicitHeight > panel.height
            file: Qt.resolvedUrl("SettingsShortcutMenu.qml")
            isWanted: coordinator.isPresented
            keepsItem: true
            initialProperties: ({
                visible: Qt.binding(() => panel.visible),
                viewModel: Qt.binding(() => root.shortcutState)
            })
            onImplicitHeightChanged: coordinator.updateContentSize(menu.implicitWidth, menu.implicitHeight)
        }
        Connections {
            target: menu.item
            function onLoadShortcutData() { root.loadShortcutData() }
            function onDismiss() { coordinator.isPresented = false }
            function onOpenSettingsSection(section: string) {
                coordinator.isPresented = false
                root.openSettingsSection(section)
            }
        }
    }
}
