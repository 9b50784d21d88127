#pragma once

#include <QtCore/QSet>
#include <QtCore/QStringList>

class QQuickWindow;

namespace quorvel::test {

// The highlighted rows of every menu and combo list a window holds, found from its item tree (the menus of its
// menu bar, the menus and combo boxes of its shown items): each is opened, its rows highlighted in turn as the
// keys highlight them, and the words and symbols of the highlighted row measured against the pixels drawn behind
// them (text 4.5:1, large text and symbols 3:1), and the ground of a highlighted menu row against the same row
// not highlighted (3:1, so the current row is seen). Each entry names the list, the row and what is faint; empty
// when every highlighted row reads. Each list is closed again. A list whose key (window, kind, name and first row)
// is in `measured` is passed over, and each one measured is added to it.
struct HighlightedRows
{
    static QStringList unreadable(QQuickWindow *window, QSet<QString> *measured = nullptr, int rowsPerList = 4);
};

} // namespace quorvel::test
