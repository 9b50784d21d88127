#pragma once

#include "assistant/HandoffReport.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/qqml.h>

#include <optional>

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class MacEntryActionsModel;
struct TuvoAction;

// The hand-off tab of a note: the owner's brief editor, the row that sends the brief to an AI, and the
// agent's report under its byline; anyone else reads the brief only. The report shows without links.
class MacHandoffTabState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY contentChanged)
    Q_PROPERTY(QString brief READ brief WRITE setBrief NOTIFY contentChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY contentChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY contentChanged)
    Q_PROPERTY(QString byline READ byline NOTIFY contentChanged)
    Q_PROPERTY(QString reportMarkdown READ reportMarkdown NOTIFY contentChanged)
    // A note-page demonstration runs: the tab carries the reporter of what it draws.
    Q_PROPERTY(bool demoRunning READ demoRunning CONSTANT)

public:
    explicit MacHandoffTabState(QObject *parent = nullptr);

    // Tests give a manual clock and a zone; the app uses the system's.
    void setClock(Clock *clock, QString zoneId);

    QObject *pageObject() const;
    void setPageObject(QObject *page);

    // The newest finished hand-off's report, for the owner only.
    static std::optional<HandoffReport> reportFor(bool isOwner, const QList<TuvoAction> &actions);

    bool isOwner() const;
    QString brief() const;
    void setBrief(const QString &text);
    bool canSend() const;
    std::optional<HandoffReport> report() const;
    bool hasReport() const { return report().has_value(); }
    QString byline() const;
    QString reportMarkdown() const;
    static bool demoRunning();

    Q_INVOKABLE void copyAsPrompt();
    Q_INVOKABLE void openInClaudeCode();
    // The tab came into view: the owner's actions are read again and the brief's review is asked for.
    Q_INVOKABLE void appeared();

Q_SIGNALS:
    void pageChanged();
    void contentChanged();

private:
    QPointer<ChatDetailViewModel> m_page;
    QPointer<MacEntryActionsModel> m_actions;
    Clock *m_clock = nullptr;
    QString m_zoneId;
};

} // namespace quorvel
