import QtQuick
import QtTest
import Zorvath.App

Item {
    id: root
    width: 900
    height: 800

    InitialViewModel { id: detachedModel }

    Component {
        id: viewComponent
        InitialView {
            viewModel: detachedModel
            property int starts: 0
            anchors.fill: parent
            onStartInstallation: starts += 1
        }
    }

    TestCase {
        name: "InitialView"
        when: windowShown

        function test_noCoreOffersInstallation() {
            const view = createTemporaryObject(viewComponent, root)
            compare(view.status, InitialViewModel.ReadyToInstall)
            const area = findChild(view, "statusArea")
            tryVerify(() => area.item !== null)
            const start = findChild(area.item, "startButton")
            mouseClick(start)
            compare(view.starts, 1)
        }

        function test_versionLine() {
            const view = createTemporaryObject(viewComponent, root)
            const expected = Qt.application.version === "" ? "v?" : "v" + Qt.application.version
            compare(findChild(view, "versionLabel").text, expected)
        }
    }
}
