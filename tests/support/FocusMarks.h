#pragma once

#include <QtCore/QStringList>

class QQuickWindow;

namespace quorvel::test {

// The marks that show where the keyboard is, measured from the pixels: Tab is pressed through `window` from
// where its keyboard is, and at each control it stops at, what changed in and around the control (its ring,
// its outline) is compared with what was drawn there before. A mark that stands out from what it is drawn on
// by less than `minimumRatio` (3:1 at its clearest 4 % of pixels) is named with its ratio; so is a stop that
// draws no mark at all (a field's caret aside), a stop out of view, and a multi-line field that keeps Tab as a
// character. The picture is saved for each. `stops`, when given, gets the name of each control Tab reached.
struct FocusMarks
{
    static QStringList faint(QQuickWindow *window, QStringList *stops = nullptr, int maxStops = 80, double minimumRatio = 3.0);
};

} // namespace quorvel::test
