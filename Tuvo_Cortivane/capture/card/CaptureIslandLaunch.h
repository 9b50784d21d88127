#pragma once

#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace quorvel {

class CaptureIslandState;

// The capture card's launch switches: "--demo-capture-attachments" seeds a picture and a text file,
// "--probe-capture-importer" opens both open panels and "--probe-capture-paste" pastes and types links
// into the field; each probe writes its report under $XDG_DATA_HOME/Quorvel/snapshots and quits.
namespace CaptureIslandLaunch {

inline const QString demoAttachmentsSwitch = QStringLiteral("--demo-capture-attachments");
inline const QString importerProbeSwitch = QStringLiteral("--probe-capture-importer");
inline const QString pasteProbeSwitch = QStringLiteral("--probe-capture-paste");

// The paste probe's two addresses: a short-video link the composer lifts into its chip when pasted, and
// a plain address that stays text when typed.
inline const QString sampleVideoLink = QStringLiteral("https://www.tiktok.com/@tuvo.demo/video/7301234567890123456");
inline const QString exampleAddress = QStringLiteral("https://exa.test");

// Any of the three switches, by exact match.
bool clicksThroughTheCard(const QStringList &arguments);

// Without a signed-in dashboard these launches show the card in a stand-alone frameless window that stays
// on top (720 px wide); nullptr without a switch. The caller owns the window. "--snapshot <name>" photographs it.
std::unique_ptr<QQuickWindow> showStandAloneIfRequested(QQmlEngine &engine, const QStringList &arguments);

// From the card's appearance: the demonstration, then the importer probe, then the paste probe.
void runSwitches(CaptureIslandState &island);
void seedDemoAttachmentsIfRequested(CaptureIslandState &island);
void startImporterProbeIfRequested(CaptureIslandState &island);
void startPasteProbeIfRequested(CaptureIslandState &island);

// The demonstration's picture: brand pink with a white 420 px square centred on a 600 px canvas.
QImage whiteboardPicture();

// The first item under `root`, depth first, whose placeholder is "Write a note…".
QQuickItem *findComposerField(QQuickItem *root);

// Joins the lines with line feeds into "<name>" under the snapshots folder (atomically; failures ignored).
void writeReport(const QStringList &lines, const QString &name);

} // namespace CaptureIslandLaunch

} // namespace quorvel
