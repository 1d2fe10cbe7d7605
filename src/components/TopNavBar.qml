import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Quorlin

// The strip across the top of the window: a gap for the window's own buttons, the back button
// (while there is somewhere to go back to), the logo (home), the tab strip ("首页" and one tab
// per channel of the home feed; a vertical wheel scrolls it sideways), then search, the member
// and the clock. Everything it shows comes from TopNavBarModel.
Item {
    id: bar

    required property AppState appState

    height: QuorlinMetrics.topBarHeight
    implicitHeight: QuorlinMetrics.topBarHeight

    TopNavBarModel {
        id: nav
        appState: bar.appState
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: QuorlinColors.alpha(QuorlinColors.shade, 0.94) }
            GradientStop { position: 0.5; color: QuorlinColors.alpha(QuorlinColors.shade, 0.65) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: QuorlinColors.alpha("white", 0.06)
    }

    // The leading gap (62 points) then the logo. The window manager draws the window's own
    // buttons here, so the gap is free: the back button sits in it, right before the logo, and
    // the logo and the tabs stay put whether it shows or not.
    Item {
        id: leadingGap
        objectName: "leadingGap"
        anchors.left: parent.left
        anchors.leftMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 62
        height: 30

        Item {
            id: backButton
            objectName: "backButton"
            visible: nav.backVisible
            anchors.right: parent.right
            width: 30
            height: 30

            Accessible.role: Accessible.Button
            Accessible.name: nav.backHelpText
            Accessible.onPressAction: nav.goBack()

            LiquidGlassPanel {
                anchors.fill: parent
                cornerRadius: 2
            }
            SymbolIcon {
                anchors.centerIn: parent
                name: "chevron.left"
                size: 13
                color: QuorlinColors.textPrimary
            }
            MouseArea {
                id: backMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: nav.goBack()
            }
            PointingHandCursorModifier { hovered: backMouse.containsMouse; enabled: true }
            MacToolTip {
                objectName: "backToolTip"
                text: nav.backHelpText
                visible: backMouse.containsMouse
                // Below the button: above it is the window's edge.
                y: parent.height + 6
            }
        }
    }

    Row {
        id: leading
        anchors.left: leadingGap.right
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        Item {
            id: logoButton
            objectName: "logoButton"
            Accessible.role: Accessible.Button
            Accessible.name: "首页"
            Accessible.onPressAction: nav.goHome()
            width: logo.implicitWidth
            height: logo.implicitHeight
            anchors.verticalCenter: parent.verticalCenter

            QuorlinLogo {
                id: logo
            }
            MouseArea {
                id: logoMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: nav.goHome()
            }
            PointingHandCursorModifier { hovered: logoMouse.containsMouse; enabled: true }
        }
    }

    Flickable {
        id: strip
        objectName: "tabStrip"
        anchors.left: leading.right
        anchors.leftMargin: 16
        anchors.right: trailing.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: tabRow.implicitHeight + 4
        contentWidth: tabRow.implicitWidth + 4 + 18
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: contentWidth > width

        Row {
            id: tabRow
            x: 4
            y: 2
            spacing: 6

            NavTabButton {
                objectName: "homeTab"
                title: "首页"
                active: nav.homeActive
                onClicked: nav.goHome()
            }
            Repeater {
                model: nav.tabs
                delegate: NavTabButton {
                    required property var modelData
                    required property int index
                    objectName: "channelTab" + index
                    title: modelData.title
                    active: nav.activeTabs[index] === true
                    onClicked: nav.openTab(index)
                }
            }
        }

        // A vertical wheel (an ordinary mouse) scrolls the strip sideways, only while the tabs
        // overflow, and never past either end.
        WheelHandler {
            objectName: "tabStripWheel"
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            orientation: Qt.Vertical
            target: null
            enabled: strip.contentWidth > strip.width
            onWheel: (event) => {
                strip.contentX = nav.stripOffsetAfterWheel(
                    strip.contentX, event.angleDelta.y, event.pixelDelta.y, strip.contentWidth, strip.width)
                event.accepted = true
            }
        }
        function clampOffset() {
            const x = nav.clampStripOffset(contentX, contentWidth, width)
            if (x !== contentX)
                contentX = x
        }
        onWidthChanged: clampOffset()
        onContentWidthChanged: clampOffset()

        // The last 18 points fade to transparent: a mask, so whatever lies under the bar shows
        // through there. (The software renderer has no shader effects: there the strip is
        // drawn without the fade.)
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: OpacityMask {
            maskSource: ShaderEffectSource {
                sourceItem: stripMask
                hideSource: true
            }
        }
    }
    Item {
        id: stripMask
        objectName: "tabStripMask"
        width: strip.width
        height: strip.height
        visible: false
        Rectangle {
            width: Math.max(0, parent.width - 18)
            height: parent.height
            color: "black"
        }
        Rectangle {
            x: Math.max(0, parent.width - 18)
            width: Math.min(18, parent.width)
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "black" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Item {
            id: searchButton
            objectName: "searchButton"
            Accessible.role: Accessible.Button
            Accessible.name: "搜索"
            Accessible.onPressAction: nav.openSearch()
            width: searchRow.implicitWidth + 22
            height: searchRow.implicitHeight + 12
            anchors.verticalCenter: parent.verticalCenter

            LiquidGlassPanel {
                anchors.fill: parent
                dockStyle: nav.searchActive
                goldRim: nav.searchActive
                cornerRadius: 2
            }
            Row {
                id: searchRow
                anchors.centerIn: parent
                spacing: 6
                readonly property color tint: nav.searchActive ? QuorlinColors.goldLight : QuorlinColors.textPrimary
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "magnifyingglass"
                    size: 12.5
                    color: searchRow.tint
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "搜索"
                    textFormat: Text.PlainText
                    color: searchRow.tint
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: shortcutText.implicitWidth + 8
                    height: shortcutText.implicitHeight + 2
                    radius: 2
                    color: QuorlinColors.alpha("white", 0.08)
                    Text {
                        id: shortcutText
                        objectName: "searchShortcutText"
                        anchors.centerIn: parent
                        text: nav.searchShortcutText
                        textFormat: Text.PlainText
                        color: QuorlinColors.textMuted
                        font.family: "monospace"
                        font.pixelSize: 11 // 10.5 rounded: pixel sizes are whole
                        font.weight: Font.Medium
                    }
                }
            }
            MouseArea {
                id: searchMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: nav.openSearch()
            }
            PointingHandCursorModifier { hovered: searchMouse.containsMouse; enabled: true }
        }

        Item {
            id: memberButton
            objectName: "memberButton"
            Accessible.role: Accessible.Button
            Accessible.name: nav.memberLabel
            Accessible.onPressAction: nav.openProfile()
            width: memberRow.implicitWidth + 22
            height: memberRow.implicitHeight + 12
            anchors.verticalCenter: parent.verticalCenter

            LiquidGlassPanel {
                anchors.fill: parent
                dockStyle: nav.profileActive
                goldRim: nav.profileActive
                cornerRadius: 2
            }
            Row {
                id: memberRow
                anchors.centerIn: parent
                spacing: 6
                SymbolIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: nav.memberSymbol
                    size: 13
                    color: nav.hasMember ? QuorlinColors.goldPrimary : QuorlinColors.textSecondary
                }
                Text {
                    id: memberText
                    objectName: "memberLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 96)
                    text: nav.memberLabel
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: nav.profileActive ? QuorlinColors.goldLight : QuorlinColors.textPrimary
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
            }
            MouseArea {
                id: memberMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: nav.openProfile()
            }
            PointingHandCursorModifier { hovered: memberMouse.containsMouse; enabled: true }
        }

        Text {
            objectName: "clock"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 4
            text: nav.timeString
            textFormat: Text.PlainText
            color: QuorlinColors.textSecondary
            font.family: "monospace"
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }

    component NavTabButton: Item {
        id: tab

        property string title
        property bool active: false
        signal clicked()

        readonly property bool hovered: tabMouse.containsMouse
        // Hover eases in and out over 0.12 s; a change of `active` shows at once.
        property real hoverLevel: hovered ? 1 : 0
        Behavior on hoverLevel { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }

        Accessible.role: Accessible.PageTab
        Accessible.name: title
        Accessible.selected: active
        Accessible.onPressAction: tab.clicked()

        implicitWidth: tabLabel.implicitWidth + 26
        implicitHeight: tabLabel.implicitHeight + 12
        width: implicitWidth
        height: implicitHeight

        Rectangle {
            anchors.fill: parent
            radius: 2
            color: tab.active ? QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.18)
                              : QuorlinColors.alpha("white", 0.06 * tab.hoverLevel)
            border.width: tab.active ? 1 : 0
            border.color: QuorlinColors.alpha(QuorlinColors.goldPrimary, 0.65)
        }

        Text {
            id: tabLabel
            anchors.centerIn: parent
            text: tab.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            color: tab.active ? QuorlinColors.goldLight
                              : QuorlinColors.mix(QuorlinColors.textSecondary, QuorlinColors.textPrimary, tab.hoverLevel)
            font.pixelSize: 14
            font.weight: tab.active ? Font.DemiBold : Font.Medium
        }
        MouseArea {
            id: tabMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: tab.clicked()
        }
        PointingHandCursorModifier { hovered: tabMouse.containsMouse; enabled: true }
    }
}
