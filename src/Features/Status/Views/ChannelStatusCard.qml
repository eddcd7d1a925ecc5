import QtQuick
import QtQuick.Layouts
import Zorvath.DesignSystem
import Zorvath.Localization

// The messaging channels and whether each is connected, then their number.
// It draws what it is given and loads nothing.
StatusCard {
    id: root

    // Rows with the roles name (string), configured (bool) and linked (bool).
    required property QtObject channels
    required property int channelCount
    required property bool isLoading

    objectName: "channelStatusCard"
    title: I18n.t("dashboard.channels.title")
    systemImage: "bubble.left.and.bubble.right.fill"
    isRefreshing: root.isLoading

    StatusEmptyText {
        visible: root.channelCount === 0
        text: I18n.t("dashboard.channels.empty.title")
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.channelCount > 0
        spacing: 6
        Repeater {
            model: root.channels
            delegate: RowLayout {
                id: channel
                required property string name
                required property bool configured
                required property bool linked
                // Linked counts as connected even when the configuration lacks it.
                readonly property color stateColor: channel.linked ? AppAppearance.successColor
                                                  : channel.configured ? AppAppearance.warningColor
                                                                       : AppAppearance.tertiaryLabelColor
                Layout.fillWidth: true
                spacing: Units.spacingS
                StatusDot {
                    color: channel.stateColor
                }
                Text {
                    Layout.fillWidth: true
                    text: channel.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: "monospace"
                    font.pixelSize: Units.fontBody
                    color: AppAppearance.labelColor
                }
                Text {
                    text: channel.linked ? I18n.t("dashboard.channels.status.connected")
                                         : channel.configured ? I18n.t("dashboard.channels.status.notLinked")
                                                              : I18n.t("dashboard.channels.status.notConfigured")
                    font.pixelSize: Units.fontCaption
                    color: channel.stateColor
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppAppearance.separatorColor
        }
        Text {
            text: I18n.formatCount("dashboard.status.channelsCount", undefined, root.channelCount)
            font.pixelSize: Units.fontCaption
            color: AppAppearance.secondaryLabelColor
        }
    }
}
