#pragma once

#include "ReadAloudCoordinator.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {


// The texts of the read-aloud panel, from the coordinator and its reader; the view adds nothing of its own.
class ReadAloudPanelState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quorvel::ReadAloudCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString progressCaption READ progressCaption NOTIFY changed)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY changed)
    // The read-along text, kept under "readAloud.showTranscript" for every panel.
    Q_PROPERTY(bool showTranscript READ showTranscript NOTIFY showTranscriptChanged)

public:
    explicit ReadAloudPanelState(QObject *parent = nullptr);

    ReadAloudCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(ReadAloudCoordinator *coordinator);

    QString statusText() const;
    QString progressCaption() const;
    QString speedLabel() const;
    // A row of the read-along text as styled text; the current row carries the spoken word in bold pink.
    Q_INVOKABLE QString transcriptRowText(int index) const;
    bool showTranscript() const;
    // Flips the read-along text, then asks the window to re-fit.
    Q_INVOKABLE void toggleTranscript();

    // "Preparing the voice…" while the first audio comes and there is no text, "Done." at the end,
    // else the unit being read.
    static QString statusText(bool isBuffering, bool isFinished, const QString &currentText);
    // The engine's note when there is one, else "3/12", with " · Summary" in summary mode.
    static QString progressCaption(int currentIndex, qsizetype unitCount, bool summary, const QString &engineNote);
    // "1×" for whole speeds, else two significant digits: 1.25 → "1.2×".
    static QString speedLabel(double speed);
    static QString transcriptRowText(const QString &text, bool isCurrent, double unitProgress);

Q_SIGNALS:
    void changed();
    void showTranscriptChanged();

private:
    SpeechReader *reader() const;

    QPointer<ReadAloudCoordinator> m_coordinator;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quorvel
