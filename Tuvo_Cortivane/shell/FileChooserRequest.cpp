/*
 * Turns the properties QML set on a request into one FilePanel, awaits the chooser's answer in a
 * coroutine, and reports it as a signal. Opening starts the coroutine, which shares its close
 * function with the request so that closing can end the panel from outside. An empty answer
 * becomes a rejection.
 */
#include "FileChooserRequest.h"

#include "FileChooser.h"
#include "support/FireAndForget.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace quorvel {

namespace {

FilePanel::Mode panelMode(FileChooserRequest::Mode mode)
{
    switch (mode) {
    case FileChooserRequest::OpenFile:
        return FilePanel::Mode::openFile;
    case FileChooserRequest::OpenFiles:
        return FilePanel::Mode::openFiles;
    case FileChooserRequest::OpenFolder:
        return FilePanel::Mode::openFolder;
    case FileChooserRequest::SaveFile:
        return FilePanel::Mode::saveFile;
    }
    return FilePanel::Mode::openFile;
}

// The window of the item the request is declared in, else the one in front.
QWindow *ownerWindow(QObject *request)
{
    // An item not yet in a window is passed over and the walk goes on upwards.
    for (QObject *up = request->parent(); up; up = up->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(up); item && item->window())
            return item->window();
        if (auto *window = qobject_cast<QWindow *>(up))
            return window;
    }
    return QGuiApplication::focusWindow();
}

} // namespace

FileChooserRequest::FileChooserRequest(QObject *parent)
    : QObject(parent)
{
}

void FileChooserRequest::open()
{
    if (m_open)
        return;
    // Set before the coroutine starts: it runs at once and may finish before returning here,
    // clearing the flag itself.
    m_open = true;
    Q_EMIT isOpenChanged();
    fireAndForget(run(), QStringLiteral("FileChooserRequest"));
}

void FileChooserRequest::close()
{
    // The pointer is null while nothing is open, and the function stays empty until the chooser
    // fills it.
    if (m_close && *m_close)
        (*m_close)();
}

QCoro::Task<> FileChooserRequest::run()
{
    FilePanel panel;
    panel.mode = panelMode(m_mode);
    panel.title = m_title;
    panel.acceptLabel = m_acceptLabel;
    panel.nameFilters = m_nameFilters;
    panel.currentName = m_currentName;
    panel.defaultSuffix = m_defaultSuffix;
    panel.startFolder = m_startFolder.isLocalFile() ? m_startFolder.toLocalFile() : QString();
    panel.parent = ownerWindow(this);
    panel.widgetOnly = m_widgetOnly;
    // Taken before the panel is moved away; both ends share one function object.
    m_close = panel.close;
    FileChooser &chooser = m_chooser ? *m_chooser : FileChooser::shared();
    QPointer<FileChooserRequest> self(this);
    const QList<QUrl> chosen = co_await chooser.choose(std::move(panel));
    // The view that asked may be gone by the time the user chose.
    if (!self)
        co_return;
    // State is cleared before the signals, so a handler may open the request again.
    m_open = false;
    m_close.reset();
    Q_EMIT isOpenChanged();
    if (chosen.isEmpty())
        Q_EMIT rejected();
    else
        Q_EMIT accepted(chosen);
}

} // namespace quorvel
