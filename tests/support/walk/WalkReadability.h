#pragma once

// The readability measure wherever the walk goes: at each turn every window the app shows and every popup open in
// one (a sheet, a dialog, a menu, a combo list, a tooltip, a card, whether it was made on first use or not) is
// looked at, and a window whose look changed is measured from its pixels once the look settles: its texts at
// 4.5:1 (large text 3:1), its symbols and the marks of its switches, radio buttons and tickable boxes (a menu
// row's too) at 3:1 (WindowReadability). A look already measured is not measured again, so the cost is one
// picture per new look. An open menu is measured with a row highlighted, as the keys show it.
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class QQuickItem;
class QQuickWindow;

namespace walk {

class WalkReadability
{
public:
    // Measures what changed in `windows` since the last look. Each fault found for the first time, in words:
    // "<window>[/<popup>] <item> \"<text>\" <ink> on <ground>: <ratio>".
    QStringList look(const QList<QQuickWindow *> &windows);
    // Each window and popup measured, once: "<window>" or "<window>/<popup>".
    QStringList measured() const { return m_measuredPlaces; }
    // Windows whose last look changed and never came to rest: not measured as they are now.
    QStringList unsettled() const { return m_unsettled.keys(); }
    int pictures() const { return m_pictures; }
    qint64 milliseconds() const { return m_milliseconds; }

    // The name a popup item is reported by: its popup's objectName, else its type and the place of the item it
    // belongs to (a combo box's list, a control's tooltip).
    static QString popupName(const QQuickItem *popupItem);
    // The popups open in the window: their items in its overlay.
    static QList<QQuickItem *> openPopups(QQuickWindow *window);

private:
    static size_t lookOf(QQuickWindow *window);
    // Every open menu shows a row highlighted, as Down shows it: the highlight is what is measured.
    static void highlightMenus(QQuickWindow *window);
    QStringList measure(QQuickWindow *window);

    QHash<QString, QSet<size_t>> m_looksMeasured;
    // Windows whose last look never came to rest, so it was not measured, and the turns since.
    QHash<QString, int> m_unsettled;
    QSet<QString> m_reported;
    QStringList m_measuredPlaces;
    int m_pictures = 0;
    qint64 m_milliseconds = 0;
};

} // namespace walk
