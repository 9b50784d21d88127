#pragma once

#include "shortcuts/KeyboardWatch.h"

#include <QtCore/QObject>

namespace quorvel {

// The keys typed into this application's own windows, for sessions that give no keys of other programs
// (a Wayland client). Observed through an application event filter, never consumed.
class FocusedWindowKeyWatch final : public QObject, public KeyboardWatch
{
    Q_OBJECT

public:
    bool start(Handler handler) override;
    void stop() override;
    bool isWatching() const override { return m_handler != nullptr; }
    QList<WatchedKey> heldKeys() const override { return {}; }

    static WatchedKey classify(int qtKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_handler;
};

} // namespace quorvel
