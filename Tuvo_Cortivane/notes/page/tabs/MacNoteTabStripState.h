#pragma once

#include "MacNoteTab.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtQml/qqml.h>

#include <chrono>

namespace quorvel {

class ChatDetailViewModel;
class Clock;
class MacMeetingModel;
class TaskStore;

// The row of a note page's tab labels over the page model: one label per tab with its count, the
// selected tab, Ctrl+1 … Ctrl+9 for the first nine tabs, and the copy button of the selected tab with
// its checkmark for 1.6 s after a copy.
class MacNoteTabStripState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("MacMeetingModel.h")
    Q_PROPERTY(QObject *page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    Q_PROPERTY(quorvel::MacMeetingModel *meeting READ meeting WRITE setMeeting NOTIFY pageChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(int springDuration READ springDuration NOTIFY reduceMotionChanged)
    Q_PROPERTY(QVariantList tabs READ tabsList NOTIFY tabsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY tabsChanged)
    Q_PROPERTY(bool showsPlus READ showsPlus NOTIFY tabsChanged)
    Q_PROPERTY(bool hasCopy READ hasCopy NOTIFY tabsChanged)
    Q_PROPERTY(QString copyTip READ copyTip NOTIFY tabsChanged)
    Q_PROPERTY(bool didCopy READ didCopy NOTIFY didCopyChanged)

public:
    // How long the checkmark shows after a copy; a later copy does not lengthen it.
    static constexpr std::chrono::milliseconds copyConfirmation{1600};
    // The spring of the selection and of tabs coming and going.
    static constexpr int springMs = 250;

    explicit MacNoteTabStripState(QObject *parent = nullptr);
    ~MacNoteTabStripState() override;

    // Tests give a manual clock and a private task store; the app uses the shared ones.
    void setClock(Clock *clock) { m_clock = clock; }
    void setTaskStore(TaskStore *store);

    QObject *pageObject() const;
    void setPageObject(QObject *page);
    MacMeetingModel *meeting() const { return m_meeting; }
    void setMeeting(MacMeetingModel *meeting);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    int springDuration() const { return m_reduceMotion ? 0 : springMs; }

    QList<MacNoteTab> tabs() const;
    QString title(const MacNoteTab &tab) const;
    // The number beside a label: the tasks tab's open tasks, or a meeting's pending proposals; none below 1.
    std::optional<int> count(const MacNoteTab &tab) const;
    QVariantList tabsList() const;
    int selectedIndex() const;
    bool showsPlus() const;
    bool hasCopy() const { return copyAction().has_value(); }
    QString copyTip() const;
    bool didCopy() const { return m_didCopy; }
    // "Ctrl+1" … "Ctrl+9" for the first nine positions; none from the tenth on.
    static QString shortcut(int index);

    Q_INVOKABLE void select(int index);
    // Copies what the selected tab shows; the page shows the confirmation.
    Q_INVOKABLE void copy();

Q_SIGNALS:
    void pageChanged();
    void reduceMotionChanged();
    void tabsChanged();
    void didCopyChanged();

private:
    std::optional<MacNoteTab::CopyAction> copyAction() const;
    QList<JournalTask> noteTasks() const;
    TaskStore &store() const;
public:
    void setDidCopy(bool value);

private:

    QPointer<ChatDetailViewModel> m_page;
    QPointer<MacMeetingModel> m_meeting;
    // Worked out on the first read after a change: the copy button asks often, and a meeting's copy joins
    // every turn. Dropped before `tabsChanged` reaches the bindings.
    mutable std::optional<std::optional<MacNoteTab::CopyAction>> m_copyAction;
    TaskStore *m_store = nullptr;
    Clock *m_clock = nullptr;
    bool m_reduceMotion = false;
    bool m_didCopy = false;
};

} // namespace quorvel
