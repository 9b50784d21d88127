#pragma once

#include <QtCore/QStringList>

class QQuickWindow;

namespace quorvel::test {

// The marks that show where the keyboard is, measured from the pixels: Tab is pressed through `window` from
// where its keyboard is, and at each control it stops at, what changed in and around the control (its ring,
// its outline) is compared with what was drawn there before. A mark that stands out from what it is drawn on
// by less than `minimumRatio` (3:1 at its clearest 4 % of pixels; the picture is saved when one does not) is named with its ratio; `stops`, when
// given, gets the name of each control Tab reached.
struct FocusMarks
{
    static QStringList faint(QQuickWindow *window, QStringList *stops = nullptr, int maxStops = 80, double minimumRatio = 3.0);
};

} // namespace quorvel::test
