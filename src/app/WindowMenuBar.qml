import QtQuick
import QtQuick.Window
import Quorlin

// The window's own menu bar where the desktop shows no application menu: hidden until Alt is
// tapped or F10 pressed (WindowMenu), then a strip over the top of the window (where the top bar
// is) with the menu "澜映" open beneath its title. It lies over the screens and changes nothing
// of their layout.
// While open it holds the keyboard focus and gives it back on closing; a press anywhere outside
// its entries closes it.
Item {
    id: root

    required property AppState appState
    // False where the platform's own menu bar lists the commands.
    property bool active: true
    readonly property alias menu: windowMenu

    // Runs a command as its shortcut does; an open menu closes first.
    function run(command) {
        windowMenu.close()
        AppCommands.run(root.appState, command)
    }

    visible: windowMenu.open
    z: 1000

    WindowMenu {
        id: windowMenu
        appState: root.appState
        window: root.Window.window
        active: root.active
        property Item focusBefore: null
        onOpenChanged: {
            if (open) {
                focusBefore = root.Window.activeFocusItem
                keys.forceActiveFocus()
            } else {
                const before = focusBefore
                focusBefore = null
                if (keys.activeFocus && before)
                    before.forceActiveFocus()
            }
        }
    }

    // A press outside the entries closes the menu and goes no further.
    MouseArea {
        objectName: "windowMenuDismiss"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: windowMenu.close()
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Item {
        id: keys
        objectName: "windowMenuKeys"
        // WindowMenu handles the menu's keys before they get here; whatever else is sent to
        // the focus (a Ctrl combination no shortcut took) goes no further either.
        Keys.onPressed: (event) => { event.accepted = true }
    }

    Rectangle {
        id: bar
        objectName: "windowMenuStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        // As tall as the top bar, which it covers while open.
        height: QuorlinMetrics.topBarHeight
        color: QuorlinColors.shade

        Accessible.role: Accessible.MenuBar

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: QuorlinColors.alpha("white", 0.08)
        }

        Rectangle {
            id: menuTitle
            objectName: "windowMenuTitle"
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: titleText.implicitWidth + 28
            height: 30
            radius: 2
            color: QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.2)
            border.width: 1
            border.color: QuorlinColors.alpha(QuorlinColors.goldLight, 0.35)

            Accessible.role: Accessible.MenuItem
            Accessible.name: windowMenu.title

            Text {
                id: titleText
                objectName: "title"
                anchors.centerIn: parent
                text: windowMenu.title
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: QuorlinColors.goldLight
            }
        }
    }

    Rectangle {
        id: dropdown
        objectName: "windowMenuList"
        x: menuTitle.x
        y: bar.height - 1
        width: 240
        height: list.height + 12
        radius: 2
        color: QuorlinColors.alpha(QuorlinColors.bgSurface, 0.98)
        border.width: 1
        border.color: QuorlinColors.alpha("white", 0.12)

        Accessible.role: Accessible.PopupMenu
        Accessible.name: windowMenu.title

        // Presses between the entries keep the menu open.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Item {
            id: list
            x: 6
            y: 6
            width: dropdown.width - 12
            height: windowMenu.count * list.entryHeight
            readonly property int entryHeight: 32

            // One delegate per command for the menu's whole life: the entries change their
            // enabled state in place.
            Repeater {
                model: windowMenu.count

                delegate: Rectangle {
                    id: entry
                    required property int index
                    readonly property var modelData: windowMenu.items[index]
                    readonly property bool enabled_: modelData.enabled
                    readonly property bool current: windowMenu.currentIndex === index
                    objectName: "windowMenuItem" + index
                    y: index * list.entryHeight
                    width: list.width
                    height: list.entryHeight
                    radius: 2
                    color: current ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.22) : "transparent"

                    Accessible.role: Accessible.MenuItem
                    Accessible.name: modelData.title
                    Accessible.description: modelData.shortcutText
                    Accessible.onPressAction: windowMenu.trigger(index)

                    Text {
                        id: titleLabel
                        objectName: "title"
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: !entry.enabled_ ? QuorlinColors.alpha(QuorlinColors.textMuted, 0.55)
                             : entry.current ? QuorlinColors.goldLight : QuorlinColors.textPrimary
                    }
                    Text {
                        id: shortcutLabel
                        objectName: "shortcut"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.shortcutText
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: entry.enabled_ ? QuorlinColors.textSecondary
                                              : QuorlinColors.alpha(QuorlinColors.textMuted, 0.45)
                    }
                    MouseArea {
                        id: entryMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: windowMenu.currentIndex = entry.enabled_ ? entry.index : -1
                        onExited: if (windowMenu.currentIndex === entry.index) windowMenu.currentIndex = -1
                        onClicked: windowMenu.trigger(entry.index)
                    }
                    PointingHandCursorModifier { hovered: entryMouse.containsMouse; enabled: entry.enabled_ }
                }
            }
        }
    }
}
