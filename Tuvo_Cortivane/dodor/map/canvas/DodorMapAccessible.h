#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QAccessibleObject>

#include <functional>

namespace quorvel {

class DodorMapPointerCanvas;

// The map canvas for assistive technology: "Your whole dodor" and one button per drawn node, as virtual
// children (no item per node). Pressing a node centres the map on it and tells the host.
class DodorMapAccessible : public QAccessibleObject
{
public:
    // One virtual button: its name and what pressing it does.
    struct Button
    {
        QString id;
        QString name;
    };

    explicit DodorMapAccessible(DodorMapPointerCanvas *canvas);
    ~DodorMapAccessible() override;

    // Makes the map canvases answer with this interface; once per process.
    static void installFactory();
    // "<label>, <n> records" for a project or theme, "<label>, record" for a note or task.
    static QString nodeName(const QString &label, bool isGroup, qint64 entryCount);

    QList<Button> buttons() const;
    QString nameOf(const QString &id) const;
    void press(const QString &id);

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QRect rect() const override;

private:
    DodorMapPointerCanvas *canvas() const;
    void refreshChildren() const;

    mutable QList<QAccessibleInterface *> m_children;
    mutable QStringList m_childIds;
};

} // namespace quorvel
