import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Core.Update
import Zorvath.DesignSystem
import Zorvath.Localization

// The sidebar header's update control. With a newer version known it offers
// the install in green; otherwise it checks for one, showing the check while
// it runs and a short up-to-date mark when nothing newer was found.
AbstractButton {
    id: button

    // Without an updater (previews, tests) the control stays hidden.
    property AppUpdater updater: null
    property bool isDark: AppAppearance.isDark

    // Before the updater acts: the sidebar drops its pending row marks.
    signal aboutToAct()

    readonly property bool offersUpdate: updater !== null && updater.updateAvailable
    readonly property bool isChecking: !offersUpdate && updater !== null && updater.isCheckingVersion
    readonly property bool showsUpToDate: !offersUpdate && !isChecking && updater !== null && updater.checkSucceeded
    readonly property string latestVersion: updater ? updater.latestVersion : ""

    visible: updater !== null
    enabled: !isChecking
    hoverEnabled: true
    leftPadding: offersUpdate ? Units.spacingS - Units.spacingXXS : 0
    rightPadding: leftPadding
    topPadding: offersUpdate ? Units.spacingXXS : 0
    bottomPadding: topPadding
    Accessible.name: offersUpdate ? I18n.format("app.update.toVersion", undefined, [latestVersion])
                                  : I18n.t("app.update.check")

    onClicked: {
        button.aboutToAct()
        if (!updater)
            return
        if (offersUpdate)
            updater.checkForUpdates()
        else
            updater.startLatestVersionCheck(true)
    }

    contentItem: RowLayout {
        spacing: 3

        // Made only while a check runs.
        Loader {
            active: button.isChecking
            visible: active
            Layout.preferredWidth: Units.iconS
            Layout.preferredHeight: Units.iconS
            sourceComponent: BusyIndicator {
                objectName: "updateCheckBusy"
                padding: 0
            }
        }
        SymbolIcon {
            objectName: "updateSymbol"
            visible: !button.isChecking
            Layout.preferredWidth: Units.iconXS
            Layout.preferredHeight: Layout.preferredWidth
            name: button.offersUpdate ? "arrow.up.circle.fill"
                                      : button.showsUpToDate ? "checkmark.circle.fill" : "arrow.triangle.2.circlepath"
            color: button.offersUpdate || button.showsUpToDate ? AppAppearance.successColor
                                                               : AppAppearance.secondaryLabelColor
        }
        Text {
            objectName: "updateLabel"
            visible: button.offersUpdate || button.showsUpToDate
            text: button.offersUpdate ? "v" + button.latestVersion : I18n.t("app.update.upToDate")
            font.pixelSize: Units.iconXS
            font.weight: button.offersUpdate ? Font.Medium : Font.Normal
            color: AppAppearance.successColor
        }
    }

    background: Rectangle {
        visible: button.offersUpdate
        radius: height / 2
        color: Qt.alpha(AppAppearance.successColor, button.isDark ? 0.16 : 0.10)
    }

    UnifiedTooltipAnchor {
        anchors.fill: parent
        title: button.offersUpdate ? I18n.format("app.update.toVersion", undefined, [button.latestVersion])
                                   : I18n.t("app.update.check")
        detail: button.offersUpdate ? I18n.t("app.update.installLatest") : I18n.t("app.update.lookForLatest")
    }
}
