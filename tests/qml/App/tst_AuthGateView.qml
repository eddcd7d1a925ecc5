import QtQuick
import QtTest
import Zorvath.App
import Zorvath.Localization
import Zorvath.Core.Auth
import Zorvath.DesignSystem

Item {
    id: root
    width: 800
    height: 700

    Component {
        id: gateComponent
        AuthGateView {
            property int logins: 0
            property int retries: 0
            property int reopens: 0
            anchors.fill: parent
            onLogin: logins += 1
            onRetry: retries += 1
            onReopenLogin: reopens += 1
        }
    }

    TestCase {
        name: "AuthGateView"
        when: windowShown

        function initTestCase() { LanguageManager.selectedLanguage = "en" }
        function cleanupTestCase() { LanguageManager.selectedLanguage = "system" }

        function test_rowPerState_data() {
            return [
                { tag: "checking", kind: AuthState.Checking, message: "", spinner: true, icon: false,
                  text: "Checking sign-in…", button: "", counter: "" },
                { tag: "notLoggedIn", kind: AuthState.NotLoggedIn, message: "", spinner: false, icon: true,
                  text: "Sign in to Quorvex to continue", button: "Log In", counter: "logins" },
                { tag: "polling", kind: AuthState.Polling, message: "", spinner: true, icon: false,
                  text: "Waiting for sign-in in your browser…", button: "Open Sign-in Page Again", counter: "reopens" },
                { tag: "error", kind: AuthState.Error, message: "Too many login attempts, please try again later",
                  spinner: false, icon: true, text: "Too many login attempts, please try again later",
                  button: "Retry", counter: "retries" },
                { tag: "timeout", kind: AuthState.Timeout, message: "", spinner: false, icon: true,
                  text: "Sign-in timed out", button: "Retry", counter: "retries" },
                { tag: "loggedIn", kind: AuthState.LoggedIn, message: "", spinner: true, icon: false,
                  text: "Preparing your workspace…", button: "", counter: "" },
            ]
        }

        function test_rowPerState(data) {
            const gate = createTemporaryObject(gateComponent, root,
                                               { kind: data.kind, message: data.message, unopenedLoginUrl: "" })
            const spinner = findChild(gate, "spinner")
            compare(spinner.visible, data.spinner)
            // The control is made only for a state that shows it.
            compare(spinner.item !== null, data.spinner)
            if (data.spinner)
                verify(spinner.item.running)
            compare(findChild(gate, "statusIcon").visible, data.icon)
            compare(findChild(gate, "statusText").text, data.text)
            const button = findChild(gate, "actionButton")
            compare(button.visible, data.button !== "")
            if (data.button === "")
                return
            compare(button.text, data.button)
            mouseClick(button)
            compare(gate.logins + gate.retries + gate.reopens, 1)
            compare(gate[data.counter], 1)
        }

        function test_spinnerMadeWhenFirstShownAndStoppedWhenHidden() {
            const gate = createTemporaryObject(gateComponent, root,
                                               { kind: AuthState.NotLoggedIn, message: "", unopenedLoginUrl: "" })
            const spinner = findChild(gate, "spinner")
            verify(spinner.item === null)
            gate.kind = AuthState.Polling
            verify(spinner.item !== null)
            verify(spinner.item.running)
            compare(spinner.item.width, Units.controlHeightS)
            compare(spinner.item.height, Units.controlHeightS)
            gate.kind = AuthState.Error
            verify(!spinner.visible)
            verify(!spinner.item.running)
        }

        function test_hiddenGateMakesNoSpinner() {
            const gate = createTemporaryObject(gateComponent, root, { kind: AuthState.Checking, message: "",
                                                                      unopenedLoginUrl: "", visible: false })
            verify(findChild(gate, "spinner").item === null)
            gate.visible = true
            verify(findChild(gate, "spinner").item.running)
        }

        function test_longErrorIsCutAfterThreeLines() {
            const gate = createTemporaryObject(gateComponent, root,
                                               { kind: AuthState.Error, message: "word ".repeat(200),
                                                 unopenedLoginUrl: "" })
            const text = findChild(gate, "statusText")
            compare(text.maximumLineCount, 3)
            verify(text.lineCount <= 3)
            compare(text.horizontalAlignment, Text.AlignHCenter)
        }

        function test_addressToOpenWhenNoBrowserOpened() {
            const address = "http://127.0.0.1:4000/login?code=abc"
            const gate = createTemporaryObject(gateComponent, root,
                                               { kind: AuthState.Polling, message: "", unopenedLoginUrl: address })
            compare(findChild(gate, "statusText").text, "Your browser could not be opened. Open this address to sign in:")
            const shown = findChild(gate, "loginAddress")
            verify(shown.visible)
            compare(shown.text, address)
            verify(shown.selectByMouse)
            verify(findChild(gate, "copyAddressButton").visible)
            compare(findChild(gate, "actionButton").text, "Open Sign-in Page Again")
        }

        function test_noAddressOnceTheBrowserOpened() {
            const gate = createTemporaryObject(gateComponent, root,
                                               { kind: AuthState.Polling, message: "", unopenedLoginUrl: "" })
            compare(findChild(gate, "statusText").text, "Waiting for sign-in in your browser…")
            verify(!findChild(gate, "loginAddress"))
        }

        // The address row is made when the state turns to it, and goes with it.
        function test_addressComesAndGoesWithTheState() {
            const address = "http://127.0.0.1:4000/login?code=later"
            const gate = createTemporaryObject(gateComponent, root,
                                               { kind: AuthState.NotLoggedIn, message: "", unopenedLoginUrl: "" })
            verify(!findChild(gate, "loginAddress"))
            gate.unopenedLoginUrl = address
            gate.kind = AuthState.Polling
            const shown = findChild(gate, "loginAddress")
            verify(shown)
            compare(shown.text, address)
            const copy = findChild(gate, "copyAddressButton")
            tryVerify(() => shown.width > 0 && copy.x >= shown.x + shown.width)
            const status = findChild(gate, "statusText")
            tryVerify(() => shown.mapToItem(gate, 0, 0).y >= status.mapToItem(gate, 0, status.height).y)
            gate.kind = AuthState.LoggedIn
            tryVerify(() => !findChild(gate, "loginAddress"))
        }
    }
}
