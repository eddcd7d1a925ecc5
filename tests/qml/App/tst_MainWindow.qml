import QtQuick
import QtTest
import Zorvath.App

TestCase {
    name: "MainWindow"

    Main {
        id: window
        visible: false
    }

    function test_minimumSize() {
        compare(window.minimumWidth, 960)
        compare(window.minimumHeight, 680)
    }
}
