#pragma once

#include "TuvoCallPanelGeometry.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace quorvel {

class Clock;
class CompanionKeyPanel;
class GlobalShortcutRegistry;
class TuvoCallCardState;
class TuvoCallCoordinator;

// The floating call panel of a call outside the capture island: a frameless window above others on every
// desktop, built on show and dropped on hide, sized to its card on the next turn, placed top right of the
// display under the pointer the first time and where the user left it after. It takes the keyboard only
// for the typing field. UI thread only.
class TuvoCallPanelController : public QObject
{
    Q_OBJECT
public:
    static inline const QString windowName = QStringLiteral("tuvo-call");

    struct Setup
    {
        // None: the panel has no window (a call then lives without one).
        QQmlEngine *engine = nullptr;
        // The displays and the pointer now; none given: the application's screens and the cursor.
        std::function<TuvoCallPanelGeometry::Displays()> displays;
        std::function<QPointF()> pointer;
        Clock *clock = nullptr;
        GlobalShortcutRegistry *shortcuts = nullptr;
    };

    explicit TuvoCallPanelController(TuvoCallCoordinator *coordinator, QObject *parent = nullptr);
    TuvoCallPanelController(TuvoCallCoordinator *coordinator, Setup setup, QObject *parent = nullptr);
    ~TuvoCallPanelController() override;

    TuvoCallCoordinator *coordinator() const;

    // Puts the panel on screen without taking the focus (first position or where it was left).
    virtual void show();
    // Takes the panel down; a visible panel's corner is remembered.
    virtual void hide();
    // The card's content changed: fit the window to it on the next turn.
    virtual void scheduleFit();
    void fitToContent();

    // The call window takes the keyboard for its typing field, and gives it back.
    static void focusCallWindow();
    static void releaseCallWindowFocus();

    QQuickWindow *window() const;
    QQuickItem *root() const;
    TuvoCallCardState *cardState() const;
    const std::optional<QPointF> &lastTopLeft() const { return m_lastTopLeft; }

private:
    void makePanel();

    QPointer<TuvoCallCoordinator> m_coordinator;
    Setup m_setup;
    QPointer<CompanionKeyPanel> m_panel;
    QPointer<QQuickItem> m_root;
    QPointer<TuvoCallCardState> m_cardState;
    std::optional<QPointF> m_lastTopLeft;
};

// The engine the app's call panels load their card into; set once the main engine exists.
void setTuvoCallPanelEngine(QQmlEngine *engine);
QQmlEngine *tuvoCallPanelEngine();

} // namespace quorvel
