#pragma once

#include "FileChooser.h"

class QFileDialog;

namespace quorvel {

// Qt's widget file dialog, for desktops without a portal. Its path completer is closed when the dialog
// ends: left open after a typed path and Return, its popup took the next click anywhere in the app.
class WidgetFileChooser
{
public:
    static QCoro::Task<QList<QUrl>> choose(FilePanel panel);

    // The dialog for `panel`, not shown yet.
    static QFileDialog *dialogFor(const FilePanel &panel);
    // Hides every completer popup of the dialog.
    static void closeCompleters(QFileDialog &dialog);
};

} // namespace quorvel
