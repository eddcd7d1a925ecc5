import QtQuick
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Installation

Item {
    id: root
    // The smallest window's width less the indicator's side margins.
    width: 880
    height: 80

    readonly property var allSteps: [InstallationStep.Welcome, InstallationStep.EnvironmentCheck, InstallationStep.NodeInstallation,
                                     InstallationStep.OrvaneInstallation, InstallationStep.Configuration, InstallationStep.Complete]

    Component {
        id: indicatorComponent
        ProgressIndicatorView {
            width: root.width
            steps: root.allSteps
        }
    }

    TestCase {
        name: "ProgressIndicatorView"
        when: windowShown

        function element(view, number) {
            return findChild(view, "step" + number)
        }

        // "done" = green with a check mark, "current" = accent with its number, "pending" = grey with its number.
        function test_circlesAndConnectors_data() {
            return [
                { tag: "welcome", step: InstallationStep.Welcome,
                  circles: ["current", "pending", "pending", "pending", "pending", "pending"], blueConnectors: 0 },
                { tag: "node installation", step: InstallationStep.NodeInstallation,
                  circles: ["done", "done", "current", "pending", "pending", "pending"], blueConnectors: 1 },
                { tag: "skipped straight to configuration", step: InstallationStep.Configuration,
                  circles: ["done", "done", "done", "done", "current", "pending"], blueConnectors: 3 },
                { tag: "complete", step: InstallationStep.Complete,
                  circles: ["done", "done", "done", "done", "done", "current"], blueConnectors: 4 }
            ]
        }

        function test_circlesAndConnectors(data) {
            const view = createTemporaryObject(indicatorComponent, root, { currentStep: data.step })
            for (let i = 0; i < 6; ++i) {
                const circle = findChild(element(view, i + 1), "circle")
                const number = findChild(circle, "number")
                const expected = data.circles[i]
                const colour = expected === "done" ? AppAppearance.successColor
                             : expected === "current" ? AppAppearance.accentColor : view.pendingColor
                verify(Qt.colorEqual(circle.color, colour), "circle " + (i + 1) + " is " + expected)
                compare(number.visible, expected !== "done", "circle " + (i + 1) + " shows its number")
                compare(number.text, String(i + 1))
            }
            let blue = 0
            for (let j = 0; j < 5; ++j) {
                const connector = findChild(element(view, j + 1), "connector")
                if (Qt.colorEqual(connector.color, AppAppearance.accentColor))
                    blue += 1
                else
                    verify(Qt.colorEqual(connector.color, view.pendingColor))
                // Connectors turn blue in order: the first ones are behind.
                compare(Qt.colorEqual(connector.color, AppAppearance.accentColor), j < data.blueConnectors)
            }
            compare(blue, data.blueConnectors)
            verify(!findChild(element(view, 6), "connector").visible)
        }

        // Each step is named under its circle, and at the smallest window the names do not run into each other.
        function test_stepsAreNamedWithoutOverlap() {
            const view = createTemporaryObject(indicatorComponent, root, { currentStep: InstallationStep.NodeInstallation })
            let previousRight = -Infinity
            const names = []
            for (let i = 1; i <= 6; ++i) {
                const name = findChild(findChild(element(view, i), "circle"), "name")
                verify(name.text !== "", "step " + i + " has no name")
                names.push(name.text)
                const left = name.mapToItem(view, 0, 0).x
                verify(left > previousRight, "the name of step " + i + " runs into the one before")
                previousRight = left + name.width
            }
            compare(new Set(names).size, 6)
            verify(view.nameHeight > 0)
        }
    }
}
