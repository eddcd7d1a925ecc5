import QtQuick
import QtQuick.Controls.Basic
import Zorvath.DesignSystem

// The activity events of one answer, folded open under the work status
// header. Detail lists open per kind: all rows of one kind follow each other.
Column {
    id: summary

    // Maps with id, kind, title, systemImage, count and details, as the
    // timeline's activityEvents role hands them out.
    required property var events
    property list<string> expandedDetailKeys: []

    function toggleDetails(key) {
        const keys = Array.from(expandedDetailKeys)
        const at = keys.indexOf(key)
        if (at >= 0)
            keys.splice(at, 1)
        else
            keys.push(key)
        expandedDetailKeys = keys
    }

    visible: events.length > 0
    spacing: Units.spacingS

    // qmllint disable unqualified
    // The rows read the summary and their entry (Loader of Qt 6.4 cannot load bound components).
    Repeater {
        model: summary.events

        delegate: Loader {
            id: entry

            required property var modelData

            width: summary.width
            sourceComponent: modelData.kind === "progressUpdate" ? progressLines : summaryRow

            Component {
                id: progressLines
                Column {
                    spacing: Units.spacingXS + Units.spacingXXS
                    Repeater {
                        model: entry.modelData.details
                        delegate: Label {
                            required property string modelData
                            width: summary.width
                            text: modelData
                            wrapMode: Text.Wrap
                            font.pixelSize: Units.fontBodyLarge
                            color: AppAppearance.labelColor
                        }
                    }
                }
            }
            Component {
                id: summaryRow
                Column {
                    id: row
                    objectName: "activityRow"
                    readonly property bool hasDetails: entry.modelData.details.length > 0
                    readonly property bool isOpen: hasDetails
                                                   && summary.expandedDetailKeys.indexOf(entry.modelData.kind) >= 0
                    // Not clipped, so the focus ring shows; the title elides instead.
                    spacing: Units.spacingXS

                    DisclosureRowButton {
                        objectName: "activityRowButton"
                        label: entry.modelData.title
                        expandable: row.hasDetails
                        expanded: row.isOpen
                        onClicked: {
                            if (row.hasDetails)
                                summary.toggleDetails(entry.modelData.kind)
                        }
                        contentItem: Row {
                            spacing: Units.spacingS
                            opacity: 0.72
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: Units.fontSmall
                                name: entry.modelData.systemImage
                                color: AppAppearance.secondaryLabelColor
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, summary.width - 14 - Units.iconXS - 2 * Units.spacingS)
                                text: entry.modelData.title
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                font.pixelSize: Units.fontBody
                                color: AppAppearance.secondaryLabelColor
                            }
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: row.hasDetails
                                width: Units.iconXS
                                height: Units.iconXS
                                name: "chevron.right"
                                color: AppAppearance.secondaryLabelColor
                                opacity: 0.75
                                rotation: row.isOpen ? 90 : 0
                                Behavior on rotation { NumberAnimation { duration: Units.durationNormal; easing.type: Easing.OutCubic } }
                            }
                        }
                    }
                    Column {
                        objectName: "activityDetails"
                        visible: row.isOpen
                        x: 22
                        width: summary.width - x
                        spacing: 3
                        opacity: 0.66
                        Repeater {
                            model: entry.modelData.details
                            delegate: TextEdit {
                                required property string modelData
                                width: parent.width
                                text: modelData
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.WrapAnywhere
                                textFormat: TextEdit.PlainText
                                font.pixelSize: Units.fontSmall
                                font.family: "monospace"
                                color: AppAppearance.secondaryLabelColor
                                selectionColor: AppAppearance.selectionBackgroundColor
                                selectedTextColor: AppAppearance.labelColor
                            }
                        }
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
