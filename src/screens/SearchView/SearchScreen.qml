import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Quorlin

// The search screen of a "search" route: the field with "搜索", the two tab chips with the
// cross-site progress, and below them the recent searches (while the field is blank), the
// site's poster grid, or one sideways row per resource site.
ScreenRoot {
    id: screen
    objectName: "searchScreen"

    model: SearchView {
        id: search
        appState: screen.appState
        onSearchFocusedChanged: {
            if (search.searchFocused && !field.fieldFocused)
                field.forceFieldFocus()
        }
        // The field follows the model's query (a recent-search chip writes it). Written here
        // rather than bound: the field's own clear button assigns its text, which would end a
        // binding.
        onQueryChanged: {
            if (field.text !== search.query)
                field.text = search.query
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: QuorlinMetrics.topBarHeight
        spacing: 16

        // Search row.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 36
            Layout.rightMargin: 36
            Layout.topMargin: 20
            spacing: 12

            MacTextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                placeholderText: "输入片名、演员或关键词，按回车搜索…"
                leadingSymbol: "magnifyingglass"
                fontPixelSize: 15
                horizontalPadding: 14
                verticalPadding: 11
                clearButton: true
                focusRim: true
                onTextChanged: search.query = text
                onAccepted: search.submitSearch()
                onCleared: search.clearQuery()
                onFieldFocusedChanged: search.searchFocused = fieldFocused
            }
            MacGoldButton {
                objectName: "searchButton"
                title: "搜索"
                systemImage: "magnifyingglass"
                onClicked: search.submitSearch()
            }
        }

        // Tab row.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 36
            Layout.rightMargin: 36
            spacing: 10

            MacGlassChip {
                objectName: "siteChip"
                label: search.siteChipLabel
                selected: search.activeTab === MacSearchTab.Site
                onClicked: search.selectSiteTab()
            }
            MacGlassChip {
                objectName: "allChip"
                label: search.allChipLabel
                selected: search.activeTab === MacSearchTab.AllResources
                onClicked: search.selectAllTab()
            }
            Item { Layout.fillWidth: true }
            Row {
                objectName: "progressLine"
                visible: search.showsProgress
                spacing: 8
                Layout.alignment: Qt.AlignVCenter

                Item {
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    Shape {
                        anchors.fill: parent
                        antialiasing: true
                        layer.enabled: true
                        layer.samples: 4
                        ShapePath {
                            strokeColor: QuorlinColors.goldPrimary
                            strokeWidth: 2
                            fillColor: "transparent"
                            capStyle: ShapePath.RoundCap
                            PathAngleArc { centerX: 7; centerY: 7; radiusX: 5.5; radiusY: 5.5; startAngle: -90; sweepAngle: 270 }
                        }
                    }
                    NumberAnimation on rotation {
                        from: 0
                        to: 360
                        duration: 900
                        loops: Animation.Infinite
                        running: search.showsProgress
                    }
                }
                Text {
                    objectName: "progressText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: search.progressText
                    textFormat: Text.PlainText
                    font.pixelSize: 13 // 12.5 rounded: pixel sizes are whole
                    color: QuorlinColors.textMuted
                }
            }
        }

        // Content.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The recent searches, or the hint while there are none.
            Item {
                objectName: "emptyQueryView"
                anchors.fill: parent
                visible: search.content === SearchView.EmptyQuery

                ColumnLayout {
                    anchors.fill: parent
                    anchors.topMargin: 12
                    spacing: 18
                    visible: search.history.length > 0

                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 36
                        Layout.rightMargin: 36
                        MacSectionHeader {
                            objectName: "recentHeader"
                            title: "最近搜索"
                        }
                        Item { Layout.fillWidth: true }
                        MacOutlineButton {
                            objectName: "clearHistoryButton"
                            title: "清空历史"
                            systemImage: "trash"
                            compact: true
                            onClicked: search.clearHistory()
                        }
                    }
                    // One row of chips that scrolls sideways; it never wraps.
                    MacHorizontalRow {
                        objectName: "recentChips"
                        Layout.fillWidth: true
                        verticalPadding: 2
                        cardHeight: chipProbe.implicitHeight
                        list.spacing: 10
                        model: search.history
                        delegate: MacGlassChip {
                            required property string modelData
                            required property int index
                            objectName: "recentChip" + index
                            // A long term is elided at the screen's width.
                            maximumWidth: Math.max(60, screen.width - 72)
                            label: modelData
                            onClicked: search.searchRecent(modelData)
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
                MacGlassChip {
                    id: chipProbe
                    visible: false
                    label: "最近"
                }

                Column {
                    objectName: "searchHint"
                    anchors.centerIn: parent
                    visible: search.history.length === 0
                    spacing: 12
                    SymbolIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "magnifyingglass"
                        size: 36
                        color: QuorlinColors.textMuted
                        opacity: 0.5
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "支持站内片库与全部资源站双通道聚合搜片"
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: QuorlinColors.textMuted
                    }
                }
            }

            // The site's own catalogue.
            Item {
                objectName: "siteResultsView"
                anchors.fill: parent
                visible: search.content === SearchView.SiteResults

                MacLoadingView {
                    objectName: "siteLoading"
                    anchors.fill: parent
                    visible: search.siteState === SearchView.SiteLoading
                    message: "正在站内检索…"
                }
                Text {
                    objectName: "siteError"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 72)
                    visible: search.siteState === SearchView.SiteError
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: search.siteError
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: QuorlinColors.danger
                }
                MacPosterGrid {
                    objectName: "siteGrid"
                    x: 36
                    y: 10
                    width: parent.width - 72
                    height: parent.height - 10
                    // Scrolled cards stay below the tab chips.
                    clip: true
                    visible: search.siteState === SearchView.SiteFound
                    model: search.siteResults
                    rowSpacing: 20
                    footer: Item { height: 36 }
                    onFilmTapped: (film, index) => search.openSiteResult(index)
                }
                Column {
                    objectName: "siteNotFound"
                    anchors.centerIn: parent
                    visible: search.siteState === SearchView.SiteNotFound
                    spacing: 12
                    // The text holds the query: it wraps inside the screen, up to four lines.
                    Text {
                        objectName: "siteNotFoundText"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(implicitWidth, screen.width - 72)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        text: search.siteNotFoundText
                        textFormat: Text.PlainText
                        font.pixelSize: 14
                        color: QuorlinColors.textMuted
                    }
                    MacOutlineButton {
                        objectName: "switchToAllButton"
                        anchors.horizontalCenter: parent.horizontalCenter
                        title: "切换到「全部资源」跨站检索"
                        systemImage: "globe"
                        onClicked: search.searchAllResources()
                    }
                }
            }

            // Every resource site: one row per site that found something, in the sites' order.
            Item {
                objectName: "allResultsView"
                anchors.fill: parent
                visible: search.content === SearchView.AllResources
                // Scrolled rows stay below the tab chips.
                clip: true

                Text {
                    objectName: "allError"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 72)
                    visible: search.allState === SearchView.AllError
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: search.allError
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: QuorlinColors.danger
                }
                ListView {
                    id: groupList
                    objectName: "groupList"
                    anchors.fill: parent
                    visible: search.allState === SearchView.AllGroups
                    model: search.groupRows
                    boundsBehavior: Flickable.StopAtBounds
                    pixelAligned: true
                    cacheBuffer: 400
                    pressDelay: 0
                    footer: Item { height: 36 }

                    delegate: Item {
                        id: entry
                        required property string title
                        required property bool shown
                        required property int groupIndex
                        required property var cards

                        objectName: "groupEntry" + groupIndex
                        width: ListView.view.width
                        // A row without items takes no room; a shown row keeps 26 below it.
                        height: shown ? entryColumn.implicitHeight + 26 : 0
                        visible: shown

                        Column {
                            id: entryColumn
                            width: parent.width
                            spacing: 12

                            MacSectionHeader {
                                objectName: "groupHeader"
                                x: 36
                                width: parent.width - 72
                                title: entry.title
                            }
                            MacHorizontalRow {
                                objectName: "groupRow"
                                width: parent.width
                                verticalPadding: QuorlinMetrics.posterRowPadding
                                cardHeight: QuorlinMetrics.posterRowCardHeight
                                model: entry.shown ? entry.cards : null
                                delegate: MacPosterCard {
                                    required film
                                    required property int index
                                    objectName: "groupCard" + index
                                    width: QuorlinMetrics.posterRowCardWidth
                                    onTapped: search.openGroupItem(entry.groupIndex, index)
                                }
                            }
                        }
                    }
                }
                MacLoadingView {
                    objectName: "allLoading"
                    anchors.fill: parent
                    visible: search.allState === SearchView.AllLoading
                    message: "正在并行查询全部资源站…"
                }
                Text {
                    objectName: "allNoMatch"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 72)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    visible: search.allState === SearchView.AllNoMatch
                    text: search.allNoMatchText
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    color: QuorlinColors.textMuted
                }
            }
        }
    }
}
