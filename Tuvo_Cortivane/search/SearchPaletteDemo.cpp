#include "SearchPaletteDemo.h"
#include "demo/ProbeFrame.h"

#include "components/UnbuiltFeatures.h"

#include <QtCore/QCoreApplication>

namespace quorvel {

namespace {

// Set by the first run in this process; never cleared.
bool searchPaletteDemoStarted = false;

} // namespace

SearchPaletteDemo::SearchPaletteDemo(QObject *parent)
    : SearchPaletteDemo(QCoreApplication::arguments(), Clock::system(), searchPaletteDemoStarted, parent)
{
}

SearchPaletteDemo::SearchPaletteDemo(QStringList arguments, Clock &clock, bool &started, QObject *parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
    , m_clock(clock)
    , m_started(started)
{
}

SearchPaletteDemo::~SearchPaletteDemo() = default;

std::optional<QString> SearchPaletteDemo::modeIn(const QStringList &arguments)
{
    if (!hasLaunchSwitch(arguments, QStringLiteral("--demo-search-palette")))
        return std::nullopt;
    return launchValue(arguments, QStringLiteral("--demo-search-palette")).value_or(QStringLiteral("open"));
}

void SearchPaletteDemo::run()
{
    const std::optional<QString> mode = modeIn(m_arguments);
    if (!mode || m_started)
        return;
    m_started = true;
    m_timer = m_clock.singleShot(openDelay, [this, chosen = *mode] { present(chosen); });
}

void SearchPaletteDemo::present(const QString &mode)
{
    Q_EMIT presentRequested();
    // The scripted clicks inside and beside the card come with the task page's demonstration.
    if (mode == QStringLiteral("clicks"))
        UnbuiltFeatures::report(QStringLiteral("The search palette click check"));
}

} // namespace quorvel
