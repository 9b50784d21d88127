#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

class QQmlEngine;

namespace quorvel {

// Wires polishing a selection: the shared coordinator over the selection grabber, the assistant's copy
// edit, the text insertion, the dictation history and its card. Called once the QML engine exists.
void installPolish(QQmlEngine &engine);

// A theme icon as an image file the card can show ("internet-mail"), kept in the cache folder and written there on
// a worker; empty when the theme has none or the file cannot be written.
QCoro::Task<QString> themeIconFile(QString name);

} // namespace quorvel
