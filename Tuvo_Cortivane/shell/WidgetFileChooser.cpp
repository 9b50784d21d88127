#include "WidgetFileChooser.h"

#include "support/Logger.h"
#include "support/SignalWake.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>

namespace quorvel {

QFileDialog *WidgetFileChooser::dialogFor(const FileChooserSpec &spec)
{
    auto *dialog = new QFileDialog(nullptr, spec.title, FileChooser::startFolder(spec));
    // Qt's own native route would be the portal again, which did not answer.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    switch (spec.mode) {
    case FileChooserSpec::Mode::openFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case FileChooserSpec::Mode::openFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileChooserSpec::Mode::openFolder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    case FileChooserSpec::Mode::saveFile:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        break;
    }
    if (!spec.nameFilters.isEmpty())
        dialog->setNameFilters(spec.nameFilters);
    if (!spec.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, spec.acceptLabel);
    if (spec.mode == FileChooserSpec::Mode::saveFile && !spec.currentName.isEmpty())
        dialog->selectFile(spec.currentName);
    if (!spec.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(spec.defaultSuffix);
    return dialog;
}

void WidgetFileChooser::closeCompleters(QFileDialog &dialog)
{
    for (QCompleter *completer : dialog.findChildren<QCompleter *>()) {
        if (QAbstractItemView *popup = completer->popup(); popup && popup->isVisible())
            popup->hide();
    }
}

QCoro::Task<QList<QUrl>> WidgetFileChooser::choose(FileChooserSpec spec)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Logger(QStringLiteral("FileChooser")).warning(u"⚠️", QStringLiteral("no widget dialog without a QApplication"));
        co_return {};
    }
    QPointer<QFileDialog> dialog = dialogFor(spec);
    // The popup closes before the dialog reports, whichever way it ends.
    QObject::connect(dialog.data(), &QDialog::finished, dialog.data(), [dialog] {
        if (dialog)
            closeCompleters(*dialog);
    });
    *spec.close = [dialog] {
        if (dialog)
            dialog->reject();
    };
    dialog->open();
    while (dialog && dialog->isVisible()) {
        if (!co_await SignalWake(dialog.data(), &QDialog::finished))
            co_return {};
    }
    *spec.close = nullptr;
    if (!dialog)
        co_return {};
    QList<QUrl> chosen;
    if (dialog->result() == QDialog::Accepted)
        chosen = dialog->selectedUrls();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace quorvel
