#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

class QQuickItem;
class QQuickWindow;

namespace quorvel::test {

// Every window of the app shown while this lives, and every popup (menu, sheet, dialog) opened inside one: a
// sweep that looks at what the app showed learns here what it has not looked at yet. Windows are followed from
// the application's events as they are shown, popups from the overlay of each such window as they open.
class ShownWindows final : public QObject
{
public:
    ShownWindows();
    ~ShownWindows() override;

    // The windows shown so far and still there and visible.
    QList<QQuickWindow *> visible() const;
    // Marks `window` and the popups open in it now as looked at.
    void looked(QQuickWindow *window);
    // What was shown and never looked at, each by its kind and name; a window or popup counts as looked at
    // when another of the same name was.
    QStringList unlooked() const;
    // The kind of each window looked at so far (`WindowKinds::of`), those no file of the app declares left out.
    QSet<QString> lookedKinds() const { return m_kinds; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Shown
    {
        QPointer<QObject> object;
        QString name;
        bool looked = false;
    };
    Shown *entry(QObject *object);
    void follow(QQuickWindow *window);
    void followOverlay(QQuickItem *overlay);
    void popupsChanged(QQuickItem *overlay);
    void popupShown(QQuickItem *item);

    QList<Shown> m_windows;
    QSet<QString> m_kinds;
    QList<Shown> m_popups;
    QList<QPointer<QQuickItem>> m_overlays;
    QList<QPointer<QQuickItem>> m_popupItems;
};

} // namespace quorvel::test
