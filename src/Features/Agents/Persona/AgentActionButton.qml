import QtQuick
import Zorvath.DesignSystem

// The small button of the agent and persona views: the app's one button,
// bordered, or filled with the accent when prominent.
SettingsButton {
    id: root

    property string title
    property string symbol

    small: true
    text: root.title
    iconName: root.symbol
    Accessible.name: root.title
}
