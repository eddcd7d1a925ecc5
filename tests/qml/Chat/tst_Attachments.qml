pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Chat
import Zorvath.Tests

// The chips of attached and named files, the video card and the composer's
// attachment chips, over files the fixture writes; what they ask the desktop
// to open or show is recorded, not launched.
Item {
    id: root
    width: 720
    height: 600

    AttachmentFixture { id: files }

    Component {
        id: scriptComponent
        ScriptedChatTimeline {}
    }
    Component {
        id: surfaceComponent
        ChatTimelineSurface {
            width: root.width
            height: root.height
        }
    }
    Component {
        id: thumbnailComponent
        AttachmentThumbnail {}
    }
    Component {
        id: chipsComponent
        MessageFileChipsRow {}
    }
    Component {
        id: videoComponent
        InlineVideoPlayer {}
    }
    Component {
        id: composerChipComponent
        ComposerAttachmentChip {}
    }
    ChatComposerViewModel { id: stripComposer }
    Component {
        id: inputCardComponent
        ComposerInputCard {
            width: root.width
            composerState: null
        }
    }

    TestCase {
        name: "Attachments"
        when: windowShown

        function init() {
            files.clear()
        }

        function shownItems(item, name) {
            let found = []
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name && child.visible)
                    found.push(child)
                found = found.concat(shownItems(child, name))
            }
            return found
        }

        // A sent message keeps its pictures and files in its bubble, through
        // the timeline model as the chat screen shows it.
        function test_aSentMessageShowsItsAttachments() {
            const script = createTemporaryObject(scriptComponent, root)
            const picture = files.writeImage("paste_1734567890.png", 400, 300)
            const report = files.writeFile("report.pdf", "%PDF-1.4")
            script.appendWithAttachments("", [picture, report])
            const surface = createTemporaryObject(surfaceComponent, root, { timelineModel: script.model })
            tryVerify(() => shownItems(surface, "attachmentRow").length === 1)
            const row = shownItems(surface, "attachmentRow")[0]
            tryCompare(shownItems(row, "attachmentFileRow"), "length", 1)
            const thumbnails = shownItems(row, "attachmentPicture")
            compare(thumbnails.length, 1)
            tryVerify(() => thumbnails[0].status === Image.Ready)
            // 400 × 300 fits within 300 × 300, proportions kept.
            fuzzyCompare(thumbnails[0].width, 300, 1)
            fuzzyCompare(thumbnails[0].height, 225, 1)
        }

        // Pictures, a text file, a folder and a pasted picture wrap within
        // the message's column instead of running under the sidebar.
        function test_sentAttachmentsWrapWithinTheColumn() {
            const script = createTemporaryObject(scriptComponent, root)
            script.appendWithAttachments("Look at these", [files.writeImage("chart.png", 800, 500),
                                                           files.writeImage("photo.png", 500, 800),
                                                           files.writeFile("notes.txt", "notes"),
                                                           files.makeFolder("project"),
                                                           files.writeImage("paste_1734567890.png", 640, 480)])
            const surface = createTemporaryObject(surfaceComponent, root, { timelineModel: script.model })
            tryVerify(() => shownItems(surface, "attachmentRow").length === 1)
            const row = shownItems(surface, "attachmentRow")[0]
            tryCompare(shownItems(row, "attachmentFileRow"), "length", 2)
            const pictures = shownItems(row, "attachmentPicture")
            compare(pictures.length, 3)
            tryVerify(() => pictures.every(picture => picture.status === Image.Ready))
            const column = row.parent
            waitForRendering(surface)
            let lines = new Set()
            for (let i = 0; i < row.children.length; ++i) {
                const chip = row.children[i]
                if (chip.width === 0)
                    continue
                const left = chip.mapToItem(column, 0, 0).x
                verify(left >= 0 && left + chip.width <= column.width + 0.5,
                       "a chip runs out of its column: " + left + " + " + chip.width + " > " + column.width)
                lines.add(chip.y)
            }
            verify(lines.size > 1, "the chips stay on one row")
            verify(column.mapToItem(surface, 0, 0).x >= 0)
            verify(row.width <= column.width)
        }

        // A sent file has the menu of the files an answer names.
        function test_aSentChipHasTheFileChipMenu() {
            const url = files.makeFolder("project")
            const chip = createTemporaryObject(thumbnailComponent, root, { url: url })
            tryVerify(() => chip.width > 0)
            mouseClick(chip, chip.width / 2, chip.height / 2, Qt.RightButton)
            const menu = findChild(chip, "fileChipMenu")
            tryVerify(() => menu.opened)
            compare(menu.count, 3)
            mouseClick(menu.itemAt(1))
            tryCompare(files, "shown", [files.pathOf(url)])
            compare(files.opened, [])
        }

        function test_aTimelineChipOpensTheFileWithTheSystem_data() {
            return [
                { tag: "document", make: () => files.writeFile("notes.md", "# notes"), opened: true },
                { tag: "picture", make: () => files.writeImage("photo.png", 40, 30), opened: true },
                { tag: "script with its run bit", make: () => files.writeFile("build.sh", "#!/bin/sh\n", true), opened: false },
                { tag: "desktop entry", make: () => files.writeFile("app.desktop", "[Desktop Entry]\nExec=sh\n"), opened: false }
            ]
        }

        function test_aTimelineChipOpensTheFileWithTheSystem(data) {
            const url = data.make()
            const chip = createTemporaryObject(thumbnailComponent, root, { url: url })
            tryVerify(() => chip.width > 0 && chip.height > 0)
            mouseClick(chip)
            const path = files.pathOf(url)
            tryCompare(files, data.opened ? "opened" : "shown", [path])
            compare(data.opened ? files.shown : files.opened, [])
        }

        // A click goes to the desktop unless the row opens files in the app;
        // the menu's three items act the same either way.
        function test_aFileChipClickAndItsMenu_data() {
            return [
                { tag: "opened by the desktop", opensInApp: false },
                { tag: "opened in the app", opensInApp: true }
            ]
        }

        function test_aFileChipClickAndItsMenu(data) {
            const report = files.pathOf(files.writeFile("report.tar.gz", "gz"))
            const row = createTemporaryObject(chipsComponent, root, { paths: [], opensInApp: data.opensInApp })
            // List values are set once the row exists: Qt 6.4 drops them as initial properties.
            row.paths = [report]
            const previews = signalSpy.createObject(row, { target: row, signalName: "open" })
            tryCompare(shownItems(row, "fileChip"), "length", 1)
            const chip = shownItems(row, "fileChip")[0]
            mouseClick(chip)
            if (data.opensInApp) {
                tryCompare(previews, "count", 1)
                compare(previews.signalArguments[0][0], report)
                compare(files.opened, [])
            } else {
                tryCompare(files, "opened", [report])
                compare(previews.count, 0)
            }

            const menu = findChild(chip, "fileChipMenu")
            const pick = (index, name) => {
                mouseClick(chip, chip.width / 2, chip.height / 2, Qt.RightButton)
                tryVerify(() => menu.opened)
                compare(menu.count, 3)
                compare(menu.itemAt(index).objectName, name)
                mouseClick(menu.itemAt(index))
                tryVerify(() => !menu.visible)
            }
            files.clear()
            pick(0, "fileChipOpenExternal")
            compare(files.opened, [report])
            pick(1, "fileChipReveal")
            compare(files.shown, [report])
            pick(2, "fileChipCopyPath")
            compare(files.clipboardText(), report)
            compare(previews.count, data.opensInApp ? 1 : 0)
        }

        function test_theVideoCardShowsTheFirstFrame() {
            const card = createTemporaryObject(videoComponent, root, { url: files.writeVideo("clip.avi") })
            const thumbnail = findChild(card, "videoThumbnail")
            tryCompare(thumbnail, "status", Image.Ready, 30000)
            verify(thumbnail.visible)
            verify(!findChild(card, "videoFilmSymbol").visible)
            verify(findChild(card, "videoPlayButton").visible)
        }

        function test_aVideoThatCannotBeDecodedKeepsTheFilmSymbol() {
            const card = createTemporaryObject(videoComponent, root, { url: files.writeFile("broken.mp4", "not a video") })
            const thumbnail = findChild(card, "videoThumbnail")
            tryCompare(thumbnail, "status", Image.Error, 30000)
            verify(!thumbnail.visible)
            verify(findChild(card, "videoFilmSymbol").visible)
        }

        function test_composerChipTakesItsSize_data() {
            return [
                { tag: "picture", make: () => files.writeImage("chart.png", 300, 200), width: 60, height: 60, label: "" },
                { tag: "document", make: () => files.writeFile("Report.Pdf", "%PDF"), width: 206, height: 56, label: "PDF" },
                { tag: "folder named like a picture", make: () => files.makeFolder("shots.png"), width: 206, height: 56, label: "FOLDER" },
                { tag: "deleted picture", make: () => files.missing("photo.jpg"), width: 206, height: 56, label: "JPG" },
                { tag: "no extension", make: () => files.writeFile("Makefile", "all:"), width: 206, height: 56, label: "FILE" }
            ]
        }

        function test_composerChipTakesItsSize(data) {
            const chip = createTemporaryObject(composerChipComponent, root, { url: data.make() })
            tryCompare(chip, "implicitWidth", data.width)
            compare(chip.implicitHeight, data.height)
            if (data.label !== "")
                compare(findChild(chip, "attachmentType").text, data.label)
            // The remove button sits inside the chip's top-trailing corner.
            const remove = findChild(chip, "removeAttachment")
            verify(remove.x + remove.width <= chip.width && remove.y >= 0)
            const removed = signalSpy.createObject(chip, { target: chip, signalName: "remove" })
            mouseClick(remove)
            compare(removed.count, 1)
            compare(files.opened, [])
        }

        // The composer's strip of chips is made at the first attached file;
        // a chip's remove button takes its file off, and the last one hides it.
        function test_composerStripComesWithTheFirstFile() {
            const composer = stripComposer
            const card = createTemporaryObject(inputCardComponent, root, { composer: composer })
            verify(!findChild(card, "attachmentStrip"))
            const notes = files.writeFile("notes.md", "# notes")
            composer.addAttachments([notes, files.writeFile("plan.txt", "plan")])
            compare(composer.attachedFiles.length, 2)
            tryVerify(() => findChild(card, "attachmentStrip")?.visible ?? false)
            const strip = findChild(card, "attachmentStrip")
            tryCompare(strip, "count", 2)
            // The strip takes the tallest chip's height, with the editor under it.
            tryVerify(() => strip.height === 60 && strip.width > 0)
            verify(findChild(card, "composerEditor").mapToItem(strip, 0, 0).y >= strip.height, "the chips cover the editor")
            const chip = strip.itemAtIndex(0)
            mouseMove(chip)
            const remove = findChild(chip, "removeAttachment")
            tryVerify(() => remove.visible)
            mouseClick(remove)
            tryVerify(() => composer.attachedFiles.length === 1)
            verify(composer.attachedFiles[0] !== notes)
            tryCompare(strip, "count", 1)
            composer.removeAttachment(composer.attachedFiles[0])
            tryVerify(() => !strip.visible)
            compare(findChild(card, "attachmentStrip"), strip, "made once, then kept")
        }
    }

    Component {
        id: signalSpy
        SignalSpy {}
    }
}
