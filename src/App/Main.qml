import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    width: 1200
    height: 800
    minimumWidth: 960
    minimumHeight: 680
    visible: true
    title: "Zorvath"

    Label {
        anchors.centerIn: parent
        text: "Zorvath"
        font.pixelSize: 28
    }
}
