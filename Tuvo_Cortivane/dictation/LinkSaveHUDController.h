#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace quorvel {

class LinkSaveCoordinator;

// Hosts the link-save card: a 360 × 76 floating panel at the bottom centre, stacked above the dictation and
// polish cards while they show; made at the first show after idle and dropped at dismissal. No buttons.
class LinkSaveHUDController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the link-save coordinator's start-up wiring")
    Q_PROPERTY(QObject *coordinator READ coordinatorObject CONSTANT)

public:
    struct Setup
    {
        QQmlEngine *engine = nullptr;
        LinkSaveCoordinator *coordinator = nullptr;
        std::function<bool()> islandVisible;
        std::function<bool()> dictationShowing;
        std::function<bool()> polishShowing;
        // Where the card cannot be shown without taking the keyboard (FloatingPanel::mappingTakesKeyboard):
        // says a failure. Absent: nothing is said.
        std::function<void(const QString &message)> notifyFailure;
    };

    explicit LinkSaveHUDController(Setup setup, QObject *parent = nullptr);
    ~LinkSaveHUDController() override;

    void show();
    void hide();
    void shutDown();
    QQuickWindow *panel() const { return m_panel.get(); }
    // The distance of the card's bottom from the screen's usable bottom.
    int bottomOffset() const;

    QObject *coordinatorObject() const;

private:
    Setup m_setup;
    std::unique_ptr<QQuickWindow> m_panel;
};

} // namespace quorvel
