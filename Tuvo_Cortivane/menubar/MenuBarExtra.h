#pragma once

#include "MenuBarLabel.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtQuick/QQuickWindow>

#include <memory>

class QQmlApplicationEngine;
class QSystemTrayIcon;

namespace quorvel {

class MenuBarWindowState;
class TrayHostAnswer;

// The menu-bar extra on a Linux desktop: a tray icon (a StatusNotifierItem when a host is registered,
// else XEmbed) whose icon and tooltip follow the label, and the menu-bar window in a frameless popup
// beside the pointer (hosts give no icon geometry), closing when it loses focus.
// Its folder stands high in the feature order, just below the app, since its window shows the focus pill, the
// meetings and the capture.
class MenuBarExtra : public QObject
{
    Q_OBJECT

public:
    static constexpr int popupGap = 8;

    // The icon shows once `host` says Qt may look at the tray.
    MenuBarExtra(QQmlApplicationEngine &engine, MenuBarWindowState &view, TrayHostAnswer &host, QObject *parent = nullptr);
    ~MenuBarExtra() override;

    void setLabel(const MenuBarLabel &label);
    const MenuBarLabel &label() const { return m_label; }
    // None until the desktop's tray watcher answered (TrayHostAnswer), nor where it never does.
    QSystemTrayIcon *trayIcon() const { return m_tray.get(); }

    // Opens the window beside `pointer` (or closes it when it is open). It stays inside the screen's work area
    // beside that pointer while its content grows or shrinks.
    void togglePopup(QPoint pointer);
    void showPopup(QPoint pointer);
    void closePopup();
    QQuickWindow *popup() const { return m_popup; }
    bool isPopupOpen() const;

    // Where a window of `size` goes beside the pointer, inside `available`: centred on the pointer's x,
    // below it in the upper half of the screen, above it in the lower half.
    static QPoint popupPosition(QPoint pointer, QSize size, QRect available);
    static QIcon iconFor(MenuBarLabel::Icon icon);

Q_SIGNALS:
    void popupShown();

private:
    void makeTrayIcon();
    QQuickWindow *ensurePopup();

    QQmlApplicationEngine &m_engine;
    MenuBarWindowState &m_view;
    TrayHostAnswer &m_host;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QPointer<QQuickWindow> m_popup;
    // Where the open popup was placed from: the pointer and the work area of its screen.
    QPoint m_placedFrom;
    QRect m_placedIn;
    MenuBarLabel m_label;
};

} // namespace quorvel
