import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Zorvath.Core.Update
import Zorvath.DesignSystem

// The updater's content: checking, up to date, a newer version with its
// notes, the download with its progress, the verified archive with the steps
// to install it, or the failure with a retry.
Rectangle {
    id: root

    required property UpdaterController controller

    readonly property int phase: controller.phase
    // Only the notes and the install steps need a box of their own; the other
    // phases take the height of what they say.
    readonly property bool showsDetails: phase === UpdaterController.UpdateAvailable || phase === UpdaterController.Downloaded

    function megabytes(bytes: real): string {
        return (bytes / 1048576).toFixed(1)
    }

    color: AppAppearance.windowBackgroundColor
    implicitWidth: 480
    implicitHeight: root.showsDetails ? 360 : content.implicitHeight + 2 * Units.spacingXL

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Units.spacingXL
        spacing: Units.spacingL

        RowLayout {
            Layout.fillWidth: true
            spacing: Units.spacingM

            Item {
                Layout.preferredWidth: Units.iconXL
                Layout.preferredHeight: Units.iconXL
                BusyIndicator {
                    anchors.fill: parent
                    visible: running
                    running: root.phase === UpdaterController.Checking
                }
                SymbolIcon {
                    anchors.fill: parent
                    visible: root.phase !== UpdaterController.Checking
                    name: root.phase === UpdaterController.Failed ? "xmark.circle.fill"
                        : root.phase === UpdaterController.Downloaded ? "checkmark.shield"
                        : root.phase === UpdaterController.UpToDate ? "checkmark.circle.fill"
                        : "arrow.down.circle.fill"
                    color: root.phase === UpdaterController.Failed ? AppAppearance.dangerColor
                         : root.phase === UpdaterController.UpToDate || root.phase === UpdaterController.Downloaded
                           ? AppAppearance.successColor : AppAppearance.accentColor
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Units.spacingXXS
                Label {
                    objectName: "headline"
                    Layout.fillWidth: true
                    text: root.phase === UpdaterController.Checking ? qsTr("Checking for updates…")
                        : root.phase === UpdaterController.UpToDate ? qsTr("Zorvath is up to date")
                        : root.phase === UpdaterController.UpdateAvailable ? qsTr("A new version of Zorvath is available")
                        : root.phase === UpdaterController.Downloading ? qsTr("Downloading Zorvath %1…").arg(root.controller.availableVersion)
                        : root.phase === UpdaterController.Downloaded ? qsTr("Zorvath %1 is ready to install").arg(root.controller.availableVersion)
                        : root.phase === UpdaterController.Failed ? qsTr("The update did not complete")
                        : ""
                    font.pixelSize: Units.fontHeadline
                    font.weight: Font.DemiBold
                    color: AppAppearance.labelColor
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: root.phase === UpdaterController.UpToDate
                          ? qsTr("Version %1 is the newest version.").arg(root.controller.currentVersion)
                        : root.phase === UpdaterController.UpdateAvailable || root.phase === UpdaterController.Downloading
                          ? qsTr("Zorvath %1 is available, you have %2.").arg(root.controller.availableVersion).arg(root.controller.currentVersion)
                        : root.phase === UpdaterController.Downloaded
                          ? qsTr("It was saved in your Downloads folder and its signature was checked.")
                        : root.phase === UpdaterController.Failed ? root.controller.errorMessage
                        : ""
                    visible: text.length > 0
                    font.pixelSize: Units.fontBody
                    color: root.phase === UpdaterController.Failed ? AppAppearance.dangerColor : AppAppearance.secondaryLabelColor
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.showsDetails
            radius: Units.radiusM
            color: AppAppearance.cardBackgroundColor
            border.color: AppAppearance.separatorColor

            ScrollView {
                id: detailsScroll
                anchors.fill: parent
                anchors.margins: Units.spacingM
                clip: true
                Label {
                    objectName: "details"
                    width: detailsScroll.availableWidth
                    text: root.phase === UpdaterController.Downloaded
                          ? qsTr("To install it:\n1. Quit Zorvath.\n2. Unpack the archive from your Downloads folder.\n3. Start Zorvath from the unpacked folder.")
                          : root.controller.releaseNotes.length > 0 ? root.controller.releaseNotes
                          : qsTr("No release notes were given for this version.")
                    textFormat: Text.PlainText
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.labelColor
                    wrapMode: Text.Wrap
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: root.phase === UpdaterController.Downloading
            spacing: Units.spacingS
            // Drawn from the appearance: the stock bar takes its track from a
            // palette the updater's own window does not set.
            ProgressBar {
                id: progress
                objectName: "progress"
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, root.controller.totalBytes)
                value: root.controller.receivedBytes
                background: Rectangle {
                    objectName: "progressTrack"
                    implicitHeight: Units.spacingXS + Units.spacingXXS
                    radius: height / 2
                    color: AppAppearance.controlFillColor
                }
                contentItem: Item {
                    implicitHeight: Units.spacingXS + Units.spacingXXS
                    Rectangle {
                        width: progress.visualPosition * parent.width
                        height: parent.height
                        radius: height / 2
                        color: AppAppearance.accentColor
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("%1 MB of %2 MB").arg(root.megabytes(root.controller.receivedBytes)).arg(root.megabytes(root.controller.totalBytes))
                font.pixelSize: Units.fontCaption
                color: AppAppearance.secondaryLabelColor
            }
        }

        Item {
            Layout.fillHeight: true
            visible: !root.showsDetails
        }

        // A Row keeps the order when the primary button comes and goes;
        // the layout put a button shown later before the others.
        Row {
            Layout.alignment: Qt.AlignRight
            spacing: Units.spacingS
            SettingsButton {
                objectName: "closeButton"
                text: root.phase === UpdaterController.UpdateAvailable ? qsTr("Later")
                    : root.phase === UpdaterController.Checking || root.phase === UpdaterController.Downloading ? qsTr("Cancel")
                    : qsTr("Close")
                onClicked: root.controller.closeWindow()
            }
            SettingsButton {
                objectName: "primaryButton"
                visible: root.phase === UpdaterController.UpdateAvailable || root.phase === UpdaterController.Downloaded
                         || root.phase === UpdaterController.Failed
                prominent: true
                text: root.phase === UpdaterController.Downloaded ? qsTr("Show in folder")
                    : root.phase === UpdaterController.Failed ? qsTr("Retry")
                    : qsTr("Download")
                onClicked: {
                    if (root.phase === UpdaterController.Downloaded)
                        root.controller.showInFolder()
                    else if (root.phase === UpdaterController.Failed)
                        root.controller.retry()
                    else
                        root.controller.downloadUpdate()
                }
            }
        }
    }
}
