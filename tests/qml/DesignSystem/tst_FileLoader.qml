import QtQuick
import QtTest
import Zorvath.DesignSystem

Item {
    id: root
    width: 200
    height: 200

    property string label: ""

    Component {
        id: loaderComponent
        FileLoader {
            file: Qt.resolvedUrl("FileLoaderProbe.qml")
            initialProperties: ({ label: Qt.binding(() => root.label) })
        }
    }
    // The same view from an inline component.
    Component {
        id: inlineLoaderComponent
        FileLoader {
            sourceComponent: FileLoaderProbe { label: root.label }
        }
    }

    TestCase {
        name: "FileLoader"
        when: windowShown

        function init() {
            root.label = "first"
        }

        // Nothing is made until it is wanted, from a file or an inline
        // component alike; what is made keeps its initial bindings; an
        // unwanted view is dropped and made anew, or kept with its state.
        function test_followsWhetherItIsWanted_data() {
            return [
                { tag: "file, made anew", loader: loaderComponent, keepsItem: false },
                { tag: "file, kept", loader: loaderComponent, keepsItem: true },
                { tag: "inline, made anew", loader: inlineLoaderComponent, keepsItem: false },
                { tag: "inline, kept", loader: inlineLoaderComponent, keepsItem: true }
            ]
        }
        function test_followsWhetherItIsWanted(data) {
            const loader = createTemporaryObject(data.loader, root, { keepsItem: data.keepsItem })
            itemChanges.clear()
            itemChanges.target = loader
            compare(loader.item, null)
            compare(loader.status, Loader.Null)

            loader.isWanted = true
            const made = loader.item
            verify(made)
            compare(itemChanges.count, 1)
            compare(made.label, "first")
            root.label = "second"
            compare(made.label, "second", "an initial binding stays bound")
            made.edits = 1

            loader.isWanted = false
            compare(loader.item === made, data.keepsItem)
            if (!data.keepsItem)
                compare(loader.status, Loader.Null)

            loader.isWanted = true
            compare(loader.item === made, data.keepsItem)
            compare(loader.item.edits, data.keepsItem ? 1 : 0)
            compare(loader.item.label, "second")
        }

        function test_aViewWantedFromTheStartIsMadeWithTheLoader_data() {
            return [
                { tag: "file", loader: loaderComponent },
                { tag: "inline", loader: inlineLoaderComponent }
            ]
        }
        function test_aViewWantedFromTheStartIsMadeWithTheLoader(data) {
            const loader = createTemporaryObject(data.loader, root, { isWanted: true })
            verify(loader.item)
            compare(loader.item.label, "first")
        }

        function test_aNameBesideTheLoaderHidesNoneOfItsProperties() {
            const owner = createTemporaryObject(shadowedLoaderComponent, root)
            verify(owner.loader.item)
            compare(owner.loader.status, Loader.Ready)
        }

        // A want that only passes by while its window is built (as a view
        // wanted until its owner has read its state) makes nothing.
        function test_aWantPassingByWhileBuiltMakesNothing() {
            const owner = createTemporaryObject(passingWantComponent, root)
            compare(owner.loader.isWanted, false)
            compare(owner.loader.item, null)
            compare(owner.loader.status, Loader.Null)
            owner.settled = false
            verify(owner.loader.item, "a later want is followed")
        }

        // Made off the current frame; asking again while it loads starts no second load.
        function test_anAsynchronousViewArrivesLater() {
            const loader = createTemporaryObject(loaderComponent, root, { asynchronous: true, keepsItem: true })
            itemChanges.clear()
            itemChanges.target = loader
            loader.isWanted = true
            compare(loader.status, Loader.Loading)
            compare(loader.item, null)
            loader.isWanted = false
            loader.isWanted = true
            tryCompare(loader, "status", Loader.Ready)
            compare(itemChanges.count, 1)
            root.label = "second"
            compare(loader.item.label, "second")
        }
    }

    Component {
        id: passingWantComponent
        Item {
            property bool settled: false
            readonly property FileLoader loader: passing
            FileLoader {
                id: passing
                isWanted: !parent.settled
                sourceComponent: FileLoaderProbe {}
            }
            Component.onCompleted: settled = true
        }
    }

    // A name beside the loader that is also one of its properties' must not
    // hide the property from it.
    Component {
        id: shadowedLoaderComponent
        Item {
            readonly property FileLoader loader: shadowed
            QtObject { id: file }
            FileLoader {
                id: shadowed
                file: Qt.resolvedUrl("FileLoaderProbe.qml")
                isWanted: true
            }
        }
    }

    SignalSpy {
        id: itemChanges
        signalName: "itemChanged"
    }
}
