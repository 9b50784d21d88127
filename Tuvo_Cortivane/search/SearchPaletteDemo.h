#pragma once

#include "support/Clock.h"

#include <qcoro/qcorotask.h>

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace quorvel {

// "--demo-search-palette [mode]": 3 s after the window's palette is set up it asks the host to open the
// palette, once per launch, so a script or a person can look at it. Nothing without the switch. With
// "clicks" it then checks that a click inside the card keeps the palette open and one on a task's check box
// beside it closes the palette and still ticks the task ("search-palette.txt"); the app keeps running.
class SearchPaletteDemo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The host's palette binding as it stands.
    Q_PROPERTY(bool presented READ presented WRITE setPresented NOTIFY presentedChanged)

public:
    static constexpr Clock::Duration openDelay{3000};
    static constexpr Clock::Duration clicksDelay{1500};
    static constexpr Clock::Duration insideSettle{600};
    static constexpr Clock::Duration outsideSettle{800};
    // Below the top of the window's content, where the open palette's card lies.
    static constexpr double insideClickDepth = 200;
    static inline const QString reportName = QStringLiteral("search-palette.txt");

    // Over the process's arguments, the system clock and the launch-wide once flag.
    explicit SearchPaletteDemo(QObject *parent = nullptr);
    SearchPaletteDemo(QStringList arguments, Clock &clock, bool &started, QObject *parent = nullptr);
    ~SearchPaletteDemo() override;

    // The argument after the first "--demo-search-palette" taken as it is, "open" when the switch is last;
    // none without the switch.
    static std::optional<QString> modeIn(const QStringList &arguments);

    // Starts the demonstration unless the switch is absent or it already ran in this launch.
    Q_INVOKABLE void run();

    bool presented() const { return m_presented; }
    void setPresented(bool presented);
    // The click check's report once written; empty before.
    const QStringList &reportLines() const { return m_report; }

Q_SIGNALS:
    // The host sets its palette binding to true.
    void presentRequested();
    void presentedChanged();
    void reportWritten();

private:
    void present(const QString &mode);
    QCoro::Task<> checkClicks();
    void writeReport(QStringList lines);

    QStringList m_arguments;
    Clock &m_clock;
    bool &m_started;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_presented = false;
    QStringList m_report;
};

} // namespace quorvel
