import QtQuick
import QtQuick.Controls

// A lazily built list that scrolls the note page it stands in (`page`). The list is as large as the page's
// view and stays over it; its top margin is what the page shows above its place and its bottom margin what
// the page shows below. So the list alone owns the scroll position, no height of the page depends on where the list
// is, and its end is the end of its last row. The page follows it while it is the page's `scroller`: the
// page stands still for input (not interactive) and takes `pagePosition` as its own; its header's controls
// take their own clicks, and wheel and drags everywhere else in the view move the list. Its rows stand in
// their place's column (`inset`, `rowWidth`). Without a page the list scrolls itself in the space its
// parent gives it.
ListView {
    id: list
    // The page's scroll view; the list's parent holds the list's place in it.
    property Flickable page: null
    readonly property Item place: parent
    readonly property bool scrollsPage: page !== null && place !== null && visible
    // This list while it scrolls the page, once it has taken the page's position as it found it: what the
    // page and its scroll-driven controls follow.
    readonly property Flickable scroller: scrollsPage && placed ? list : null

    // The page above this list's place (the place's top in the page's content); re-read whenever anything
    // above it moves.
    readonly property real above: {
        let top = 0
        for (let item = place; item && page && item !== page.contentItem; item = item.parent)
            top += item.y
        return top
    }
    // How far the place stands from the page's left edge.
    readonly property real besides: {
        let from = 0
        for (let item = place; item && page && item !== page.contentItem; item = item.parent)
            from += item.x
        return from
    }
    // Where the rows stand in the list, and their width: their place's column.
    readonly property real inset: scrollsPage ? besides : 0
    readonly property real rowWidth: place ? place.width : 0
    // The page below this list's place: the page's foot, the room under its floating controls.
    readonly property real below: scrollsPage ? Math.max(0, page.contentHeight - above - place.height) : 0
    // The height the place takes in the page: the view, or less for rows that fill less; without a page,
    // all of the rows.
    readonly property real placeHeight: page ? Math.min(page.height, contentHeight) : contentHeight

    // How far the list is from its own top (its top margin included).
    readonly property real scrolled: contentY - originY + topMargin
    // The page's position for the list's: the page above moves away first, then the rows scroll in the
    // still page, and past the last row the page below comes up.
    readonly property real pagePosition: Math.max(Math.min(scrolled, above), scrolled + placeHeight - contentHeight)

    x: -inset
    width: scrollsPage ? page.width : rowWidth
    height: scrollsPage ? page.height : (place ? place.height : 0)
    y: scrollsPage ? page.contentY - above : 0
    topMargin: scrollsPage ? above : 0
    bottomMargin: below
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    // The page's bar stands still while the list scrolls; this one takes its place at the page's edge.
    ScrollBar.vertical: ScrollBar {
        parent: list.scrollsPage ? list.page : list
        x: parent ? parent.width - width : 0
        y: 0
        height: parent ? parent.height : 0
        policy: ScrollBar.AsNeeded
    }

    // Set once the list has taken the page's position as it found it.
    property bool placed: false

    // The top margin the list's position was last set for, and the page position it still means to keep
    // (the page's when the list came, until the page above is laid out that far or the list is moved).
    property real placedMargin: 0
    property real keeping: -1
    property bool settingPosition: false
    function setPosition(y) {
        settingPosition = true
        contentY = y
        settingPosition = false
    }
    onContentYChanged: if (placed && !settingPosition) keeping = -1
    onTopMarginChanged: {
        const change = topMargin - placedMargin
        const before = scrolled - change
        const headerShown = before < placedMargin + 0.5
        placedMargin = topMargin
        if (!placed)
            return
        if (keeping >= 0) {
            setPosition(originY - topMargin + Math.min(keeping, topMargin))
            if (topMargin >= keeping)
                keeping = -1
        } else if (headerShown) {
            // The page above was in view: it stays where it was, and the rows under it move with it.
            setPosition(contentY - change)
        }
    }
    Component.onCompleted: {
        placedMargin = topMargin
        if (scrollsPage) {
            keeping = page.contentY
            setPosition(originY - topMargin + Math.min(keeping, topMargin))
            if (topMargin >= keeping)
                keeping = -1
        }
        placed = true
    }
}
