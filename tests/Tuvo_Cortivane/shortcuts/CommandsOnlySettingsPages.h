#pragma once

#include <QtCore/QList>
#include <QtCore/QStringList>

class QQuickItem;

namespace quorvel::test {

// What a drawn view shows, and the files its texts come from: the QML files of its items (by file name) and the
// C++ files of the state classes behind them (relative to the source tree).
struct ViewShown
{
    QStringList texts;
    QStringList files;
};

// Every text an item of the tree shows, and the QML files its items come from; hidden items count for nothing.
QStringList shownTexts(QQuickItem *item);
QStringList sourceFiles(QQuickItem *item);

struct PageShown
{
    const char *page;
    ViewShown shown;
};

// Each Settings page that speaks of keys or of typing, drawn over a Wayland desktop where no key reaches the app
// and no portal types into other programs, over its real page state.
QList<PageShown> commandsOnlySettingsPages();

} // namespace quorvel::test
