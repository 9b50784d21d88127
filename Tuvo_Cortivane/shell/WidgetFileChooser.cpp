/*
 * Builds a widget file dialog from a panel's settings, shows it and hands the chosen URLs back
 * through a coroutine. choose() gets the dialog from dialogFor(), puts callbacks behind the
 * panel's close and bringForward pointers so its holder can act on the open dialog, then sleeps
 * until the dialog is hidden or gone. Cancelling, a destroyed dialog and a run without
 * QApplication end alike, in an empty list.
 */
#include "WidgetFileChooser.h"

#include "support/Logger.h"
#include "support/SignalWake.h"

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>

namespace quorvel {

QFileDialog *WidgetFileChooser::dialogFor(const FilePanel &panel)
{
    auto *dialog = new QFileDialog(nullptr, panel.title, FileChooser::startFolder(panel));
    // Qt's own native route would be the portal again, which did not answer.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // choose() still reads result() and selectedUrls() after the dialog has closed, so closing
    // must not delete it; choose() calls deleteLater() itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    switch (panel.mode) {
    case FilePanel::Mode::openFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FilePanel::Mode::openFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FilePanel::Mode::openFolder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    case FilePanel::Mode::saveFile:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        break;
    }
    if (!panel.nameFilters.isEmpty())
        dialog->setNameFilters(panel.nameFilters);
    if (!panel.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, panel.acceptLabel);
    if (panel.mode == FilePanel::Mode::saveFile && !panel.currentName.isEmpty())
        dialog->selectFile(panel.currentName);
    if (!panel.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(panel.defaultSuffix);
    // Owned by its window as the desktop's chooser is: that window takes no input while it shows, and no second
    // panel is opened from it.
    if (panel.parent) {
        dialog->setWindowModality(Qt::WindowModal);
        // winId() makes the native window now. Before that windowHandle() is null, and the next
        // line dereferences it.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(panel.parent.data());
    }
    return dialog;
}

void WidgetFileChooser::closeCompleters(QFileDialog &dialog)
{
    // The search goes through nested children too, so a completer belonging to a line edit deep in
    // the dialog is found.
    for (QCompleter *completer : dialog.findChildren<QCompleter *>()) {
        if (QAbstractItemView *popup = completer->popup(); popup && popup->isVisible())
            popup->hide();
    }
}

QCoro::Task<QList<QUrl>> WidgetFileChooser::choose(FilePanel panel)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Logger(QStringLiteral("FileChooser")).warning(u"⚠️", QStringLiteral("no widget dialog without a QApplication"));
        co_return {};
    }
    // The dialog can be destroyed while the coroutine sleeps, so it and the lambdas hold a guarded
    // pointer and test it before each use.
    QPointer<QFileDialog> dialog = dialogFor(panel);
    // The popup closes before the dialog reports, whichever way it ends.
    QObject::connect(dialog.data(), &QDialog::finished, dialog.data(), [dialog] {
        if (dialog)
            closeCompleters(*dialog);
    });
    *panel.close = [dialog] {
        if (dialog)
            dialog->reject();
    };
    *panel.bringForward = [dialog] {
        if (dialog) {
            dialog->raise();
            dialog->activateWindow();
        }
    };
    dialog->open();
    // QDialog hides itself before it emits finished, so after that signal the condition is false
    // and the loop ends.
    while (dialog && dialog->isVisible()) {
        if (!co_await SignalWake(dialog.data(), &QDialog::finished))
            co_return {};
    }
    *panel.close = nullptr;
    *panel.bringForward = nullptr;
    if (!dialog)
        co_return {};
    QList<QUrl> chosen;
    if (dialog->result() == QDialog::Accepted)
        chosen = dialog->selectedUrls();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quorvel
