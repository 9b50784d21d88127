#pragma once

#include "capture/PendingCapture.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <qcoro/qcorotask.h>

class QWindow;

namespace quorvel {

class CaptureUploadQueue;
class SupabaseService;

// "--demo-pending-captures": fills the demonstration's own upload queue with a capture in every state its
// list can show, three at once and the signed-in account's two at its first sign-in. No report; the app
// keeps running.
namespace PendingCapturesDemo {

QList<PendingCapture> ownerlessFixtures(const QDateTime &now);
QList<PendingCapture> ownedFixtures(const QDateTime &now, const QUuid &owner);

// Writes each fixture's placeholder audio, adds it to the queue's store and publishes the store; answers how
// many went in. Seeds nothing unless the store lies under the temporary folder (the demonstration's own).
QCoro::Task<int> seedBatch(QPointer<CaptureUploadQueue> queue, QList<PendingCapture> fixtures);

// Keeps the window's origin and width; its height becomes its screen's less 40 pixels, at most 1600.
void growForTheList(QWindow *window);

void seedIfRequested(const QStringList &arguments, CaptureUploadQueue &queue, SupabaseService &account,
                     const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace PendingCapturesDemo

} // namespace quorvel
