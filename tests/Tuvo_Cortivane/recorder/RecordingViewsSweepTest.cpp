// Every view of a recording reads what the disk refused of it from the one notice. The rows are found in
// the app's sources, not listed: each class the views use (a QML type) whose code reads a recording's
// running time from the recording's owner (the capture coordinator, a voice recorder, the meeting engine,
// the dictation, or the readers made over them). A view the app gains is a row without anyone adding it.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct RecordingView
{
    QString className;
    QString folder;
    bool readsDiskNotice = false;
};

// The QML types of the app (outside the demonstrations) that show a recording's running time.
QList<RecordingView> recordingViews(const QString &appFolder)
{
    static const QRegularExpression qmlType(uR"(class\s+(\w+)\s*(?::[^{;]*)?\{[^}]*?\bQML_(?:ELEMENT|SINGLETON|UNCREATABLE)\b)"_s);
    static const QRegularExpression readsRunningTime(uR"((->|\.)recordingDuration\(|"recordingDuration")"_s);
    static const QRegularExpression includesOwner(
        uR"(#include\s+"(?:[\w/]*/)?(VoiceCaptureCoordinator|MacVoiceRecorder|MeetingCaptureEngine|CaptureIslandVoice|CompanionCaptureReading|ProjectCaptureVoice|DictationCoordinator)\.h")"_s);
    QList<RecordingView> views;
    QDirIterator headers(appFolder, {u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        const QString header = headers.next();
        if (header.contains(u"/demo/"_s))
            continue;
        const QString headerText = readText(header);
        const QRegularExpressionMatch type = qmlType.match(headerText);
        if (!type.hasMatch())
            continue;
        const QString className = type.captured(1);
        const QDir folder = QFileInfo(header).dir();
        // The class's code: its header and every source beside it that defines its members.
        QString code = headerText;
        for (const QString &source : folder.entryList({u"*.cpp"_s}, QDir::Files)) {
            const QString text = readText(folder.filePath(source));
            if (text.contains(className + u"::"_s))
                code += text;
        }
        if (!readsRunningTime.match(code).hasMatch())
            continue;
        if (!includesOwner.match(code).hasMatch() && !code.contains(u"\"recordingDuration\""_s))
            continue;
        views.append({className, folder.path(),
                      code.contains(u"diskFullSentence"_s) || code.contains(u"RecordingDiskNotice"_s)});
    }
    return views;
}

TEST(RecordingViewsSweepTest, everyViewOfARecordingReadsWhatTheDiskRefusedFromTheOneNotice)
{
    const QList<RecordingView> views = recordingViews(QStringLiteral(TUVO_SOURCE_DIR) + u"/Tuvo_Cortivane"_s);
    QStringList found;
    for (const RecordingView &view : views) {
        found.append(view.className);
        EXPECT_TRUE(view.readsDiskNotice) << view.className.toStdString() << " in " << view.folder.toStdString()
                                          << " shows a recording but never says that the disk refused it";
    }
    // The sweep finds its rows: the surfaces a user sees a recording on are among them.
    for (const QString &surface : {u"RecordingPanelState"_s, u"DictationHUDController"_s, u"IslandLiveStatesState"_s,
                                   u"CaptureIslandState"_s, u"LiveCaptureState"_s, u"MeetingCompanionPanelState"_s,
                                   u"MacNoteComposer"_s})
        EXPECT_TRUE(found.contains(surface)) << "the sweep no longer finds " << surface.toStdString() << "; found "
                                             << found.join(u", "_s).toStdString();
}

} // namespace
