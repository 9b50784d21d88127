/*
 * Derives what the bottom bar shows from the watched view model, the viewport width and two motion
 * flags, keeping no copies of model data. A change in the model arrives through the watch and is
 * passed on as one modelChanged, after which the getters read the model again. Each getter has an
 * answer for a missing model. Retrying is the one asynchronous path and doesn't depend on this
 * object staying alive.
 */
#include "DodorMapBottomBarState.h"

#include "DodorMapDesktopDashboardState.h"
#include "DodorMapViewModel.h"

#include "support/FireAndForget.h"

namespace quorvel {

// With motion enabled but reduced by the desktop, the button shows "play", is disabled and
// explains the reduction in its help, while its accessible name stays "Pause map motion".
DodorMapBottomBarState::MotionButton DodorMapBottomBarState::motionButton(bool motionEnabled, bool reduceMotion)
{
    MotionButton button;
    button.symbol = !motionEnabled || reduceMotion ? QStringLiteral("play") : QStringLiteral("pause");
    button.help = reduceMotion    ? QStringLiteral("Motion reduced in Accessibility settings")
                  : motionEnabled ? QStringLiteral("Pause motion")
                                  : QStringLiteral("Resume motion");
    // Follows the stored switch only, also while the desktop reduces motion.
    button.accessibleName = motionEnabled ? QStringLiteral("Pause map motion") : QStringLiteral("Resume map motion");
    button.enabled = !reduceMotion;
    return button;
}

QString DodorMapBottomBarState::viewTitle(const DodorMapViewModel &vm)
{
    if (vm.centerId()) {
        // A centre id whose node isn't found falls through to the whole or filtered title.
        if (const auto centre = vm.node(*vm.centerId()))
            return centre->label;
    }
    return vm.filter().isActive() ? filteredTitle : wholeDodorTitle;
}

DodorMapBottomBarState::DodorMapBottomBarState(QObject *parent)
    : QObject(parent)
{
}

void DodorMapBottomBarState::setVm(DodorMapViewModel *vm)
{
    // The callback forwards later model changes; the emit below covers the switch of model itself,
    // when watch() returns true.
    if (m_model.watch(vm, this, [this] { Q_EMIT modelChanged(); }))
        Q_EMIT modelChanged();
}

QObject *DodorMapBottomBarState::vmObject() const
{
    return m_model.vm();
}

void DodorMapBottomBarState::setVmObject(QObject *vm)
{
    // An object of another type casts to null, which clears the model.
    setVm(qobject_cast<DodorMapViewModel *>(vm));
}

void DodorMapBottomBarState::setViewportWidth(double width)
{
    if (width == m_viewportWidth)
        return;
    // isNarrow follows from this value: 619 is narrow, 620 is not.
    m_viewportWidth = width;
    Q_EMIT viewportWidthChanged();
}

void DodorMapBottomBarState::setMotionEnabled(bool enabled)
{
    if (enabled == m_motionEnabled)
        return;
    m_motionEnabled = enabled;
    Q_EMIT motionChanged();
}

void DodorMapBottomBarState::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    Q_EMIT motionChanged();
}

bool DodorMapBottomBarState::showsDashboard() const
{
    // One selected document still leaves the card visible; a second one hides it.
    return !vm() || vm()->selectedDocumentIds().size() <= 1;
}

bool DodorMapBottomBarState::showsReturnButton() const
{
    return vm() && vm()->centerId().has_value();
}

QString DodorMapBottomBarState::viewTitle() const
{
    return vm() ? viewTitle(*vm()) : wholeDodorTitle;
}

QVariant DodorMapBottomBarState::summaryValue() const
{
    return QVariant::fromValue(vm() ? vm()->summary() : DodorMapSummary());
}

bool DodorMapBottomBarState::hasLoaded() const
{
    return vm() && vm()->hasLoadedHome();
}

bool DodorMapBottomBarState::isLoadingNetwork() const
{
    return vm() && vm()->isLoadingNetwork();
}

bool DodorMapBottomBarState::loadFailed() const
{
    return vm() && (vm()->networkFailed() || vm()->linksFailed());
}

void DodorMapBottomBarState::retry()
{
    fireAndForget(runRetry(vm()), QStringLiteral("DodorMapBottomBar"));
}

// Static, with its own QPointer, so it touches nothing of the bar while suspended and can tell
// when the model has been deleted.
QCoro::Task<> DodorMapBottomBarState::runRetry(QPointer<DodorMapViewModel> vm)
{
    if (!vm)
        co_return;
    if (vm->networkFailed()) {
        co_await vm->load(true);
        // The model may have gone during the wait, so it is checked again before use.
        if (!vm)
            co_return;
    }
    // Read after the first load: if that load also cured the links, one load is enough; if they
    // still fail, a second one follows.
    if (vm->linksFailed())
        co_await vm->load(true);
}

void DodorMapBottomBarState::returnToWholeDodor()
{
    if (vm())
        vm()->clearSelection();
}

} // namespace quorvel
