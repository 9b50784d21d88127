#pragma once

#include "support/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

// "--demo-search-palette [mode]": 3 s after the window's palette is set up it asks the host to open the
// palette, once per launch, so a script or a person can look at it. Nothing without the switch.
class SearchPaletteDemo : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr Clock::Duration openDelay{3000};

    // Over the process's arguments, the system clock and the launch-wide once flag.
    explicit SearchPaletteDemo(QObject *parent = nullptr);
    SearchPaletteDemo(QStringList arguments, Clock &clock, bool &started, QObject *parent = nullptr);
    ~SearchPaletteDemo() override;

    // The argument after the first "--demo-search-palette" taken as it is, "open" when the switch is last;
    // none without the switch.
    static std::optional<QString> modeIn(const QStringList &arguments);

    // Starts the demonstration unless the switch is absent or it already ran in this launch.
    Q_INVOKABLE void run();

Q_SIGNALS:
    // The host sets its palette binding to true.
    void presentRequested();

private:
    void present(const QString &mode);

    QStringList m_arguments;
    Clock &m_clock;
    bool &m_started;
    std::unique_ptr<ClockTimer> m_timer;
};

} // namespace quorvel
