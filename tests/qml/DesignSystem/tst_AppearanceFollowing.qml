import QtQuick
import QtTest
import Zorvath.DesignSystem
import Zorvath.Features.Dashboard

// Views built in one appearance repaint when it changes: their colours are
// bound to the appearance's properties, never computed once.
Item {
    id: root
    width: 800
    height: 600

    BrandTextView { id: wordmark }
    SessionRenameOverlay { id: rename }

    TestCase {
        name: "AppearanceFollowing"
        when: windowShown

        function luminance(color) {
            return 0.2126 * color.r + 0.7152 * color.g + 0.0722 * color.b
        }

        function cleanup() {
            rename.cancel()
            AppAppearance.appearance = "system"
        }

        function test_wordmarkFollowsTheAppearance() {
            AppAppearance.appearance = "light"
            const first = findChild(wordmark, "brandFirst")
            verify(luminance(first.color) < 0.2)
            AppAppearance.appearance = "dark"
            tryVerify(() => luminance(first.color) > 0.8, 1000, "\"Zor\" stays dark on the dark background")
        }

        function test_renameCardFollowsTheAppearance() {
            AppAppearance.appearance = "dark"
            rename.begin("6F1D3C1A-0B52-4E0F-9D63-3B7A9B2C5E10", "Old title")
            const card = findChild(rename, "renameCard")
            tryVerify(() => card.visible)
            verify(luminance(card.color) < 0.3, "the card stays light in dark appearance")
            const field = findChild(rename, "nameField")
            verify(luminance(field.color) > 0.7, "the typed title is dark on the dark card")
        }
    }
}
