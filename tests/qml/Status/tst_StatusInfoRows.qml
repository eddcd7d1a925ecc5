import QtQuick
import QtTest
import Zorvath.Features.Status

// The system section's rows: each label beside its own value, one row under
// the other, also when a long value wraps or the width changes afterwards.
Item {
    id: root
    width: 420
    height: 400

    Column {
        id: rows
        width: root.width
        spacing: 8
        InfoRow { objectName: "os"; width: rows.width; label: "OS version"; value: "12.0.0" }
        InfoRow { objectName: "arch"; width: rows.width; label: "Architecture"; value: "Intel (x86_64)" }
        InfoRow { objectName: "space"; width: rows.width; label: "Free space"; value: "63.8 GB" }
        InfoRow { objectName: "node"; width: rows.width; label: "Node.js"; value: "v20.20.2" }
        InfoRow {
            objectName: "cli"
            width: rows.width
            label: "CLI"
            value: "/tmp/zorvath-shots.txpBhc/.npm-global/lib/node_modules/orvane/orvane.mjs"
        }
    }

    TestCase {
        name: "StatusInfoRows"
        when: windowShown

        function texts(row) {
            const found = []
            for (let i = 0; i < row.children.length; ++i)
                found.push(row.children[i])
            return found
        }

        function checkRows() {
            const names = ["os", "arch", "space", "node", "cli"]
            let previousBottom = -1
            for (const name of names) {
                const row = findChild(rows, name)
                const parts = texts(row)
                compare(parts.length, 2)
                // Label and value start on the same line, inside their row.
                compare(parts[0].y, parts[1].y)
                verify(parts[1].x >= parts[0].x + parts[0].width)
                verify(row.height >= parts[1].height, name + ": the value spills out of its row")
                verify(row.y >= previousBottom, name + ": the row lies over the one above")
                previousBottom = row.y + row.height
            }
        }

        function test_rowsStackWhateverTheWidth() {
            checkRows()
            const cli = findChild(rows, "cli")
            verify(cli.height > findChild(rows, "os").height, "the long path wraps in a narrow card")
            root.width = 1100
            tryVerify(() => cli.height === findChild(rows, "os").height)
            checkRows()
            root.width = 300
            tryVerify(() => cli.height > findChild(rows, "os").height)
            checkRows()
        }
    }
}
