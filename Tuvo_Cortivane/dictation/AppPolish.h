#pragma once

#include <QtCore/QString>

class QQmlEngine;

namespace quorvel {

// Wires polishing a selection: the shared coordinator over the selection grabber, the assistant's copy
// edit, the text insertion, the dictation history and its card. Called once the QML engine exists.
void installPolish(QQmlEngine &engine);

// A theme icon as an image file the card can show ("internet-mail"); empty when the theme has none.
QString themeIconFile(const QString &name);

} // namespace quorvel
