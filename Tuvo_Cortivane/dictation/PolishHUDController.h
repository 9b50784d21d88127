#pragma once

#include "accessibility/PasteKeyboard.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

class PolishCoordinator;

// Hosts the polish card: a 360 × 76 floating panel at the bottom centre, one step above the dictation card
// while a dictation runs; made at the first show after idle and dropped at dismissal.
class PolishHUDController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the polish coordinator's start-up wiring")
    Q_PROPERTY(QObject *coordinator READ coordinatorObject CONSTANT)
    Q_PROPERTY(QString fallbackHeadline READ fallbackHeadline NOTIFY coordinatorChanged)
    Q_PROPERTY(QString pasteHint READ pasteHint NOTIFY coordinatorChanged)

public:
    struct Setup
    {
        QQmlEngine *engine = nullptr;
        PolishCoordinator *coordinator = nullptr;
        std::function<bool()> islandVisible;
        std::function<bool()> dictationShowing;
        // Shows the auto-insert sheet.
        std::function<void()> openAccessibilitySettings;
        // The keys that paste the copied text where it was meant to go; absent: Ctrl+V.
        std::function<std::optional<PasteChord>()> copiedPasteChord;
        // Where the card cannot be shown without taking the keyboard (FloatingPanel::mappingTakesKeyboard):
        // says a copy's headline with its paste keys, or a failure, as a title and a line. Absent: nothing is said.
        std::function<void(const QString &title, const QString &body)> notify;
    };

    explicit PolishHUDController(Setup setup, QObject *parent = nullptr);
    ~PolishHUDController() override;

    void show();
    void hide();
    void shutDown();
    QQuickWindow *panel() const { return m_panel.get(); }

    QObject *coordinatorObject() const;
    QString fallbackHeadline() const;
    QString pasteHint() const;
    // The card's button: dismisses, then shows how to let Tuvo type into other programs.
    Q_INVOKABLE void enableAutoInsert();

Q_SIGNALS:
    void coordinatorChanged();

private:
    Setup m_setup;
    std::unique_ptr<QQuickWindow> m_panel;
};

} // namespace quorvel
