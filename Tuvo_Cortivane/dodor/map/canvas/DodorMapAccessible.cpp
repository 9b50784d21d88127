/*
 * Presents the painted map to accessibility tools as one graphic whose children are virtual
 * buttons: the whole dodor first, then one per node of the engine's graph. Once installFactory has
 * run, Qt asks the factory for an interface when a pointer canvas is queried. Child queries first
 * bring the cached buttons in line with the graph. A button stores an id and calls back into the
 * map for its name and its press, which ends in the view model. The canvas or its state may be
 * absent, so both are checked before the engine or model is touched.
 */
#include "DodorMapAccessible.h"

#include "DodorMapPointerCanvas.h"
#include "DodorMapViewModel.h"
#include "DodorMapViewState.h"
#include "dodormap/DodorMapCanvasEngine.h"

#include <QtGui/QAccessible>
#include <QtQuick/QQuickWindow>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Shares one id space with the graph's nodes, so it is compared before a node lookup or centring.
const QString wholeDodorId = u"whole-dodor"_s;

// One virtual button of the map; asks the map interface for its name and action each time, so a
// button outliving a graph change does nothing harmful.
class DodorMapAccessibleButton : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    DodorMapAccessibleButton(DodorMapAccessible *map, QString id)
        : m_map(map)
        , m_id(std::move(id))
    {
    }

    bool isValid() const override { return m_map && m_map->isValid(); }
    // A node is painted and has no QObject of its own, so Qt can't find this interface through an
    // object; refreshChildren has to register it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_map ? m_map->window() : nullptr; }
    QVector<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_map; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && m_map ? m_map->nameOf(m_id) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    // The rectangle of the whole map, not the node's place on it.
    QRect rect() const override { return m_map ? m_map->rect() : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast comes before the conversion to void pointer because the action base sits at a
        // different address from the first base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && m_map)
            m_map->press(m_id);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Not owned. The map deletes its buttons in its destructor.
    DodorMapAccessible *m_map;
    QString m_id;
};

QAccessibleInterface *dodorMapAccessibleFactory(const QString &, QObject *object)
{
    if (auto *canvas = qobject_cast<DodorMapPointerCanvas *>(object))
        return new DodorMapAccessible(canvas);
    // Null lets Qt try its other factories for this object.
    return nullptr;
}

} // namespace

DodorMapAccessible::DodorMapAccessible(DodorMapPointerCanvas *canvas)
    : QAccessibleObject(canvas)
{
}

DodorMapAccessible::~DodorMapAccessible()
{
    // Deleted through Qt's registry, which owns registered interfaces and drops their ids too; a
    // plain delete would leave a dangling entry there.
    for (QAccessibleInterface *child : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
}

void DodorMapAccessible::installFactory()
{
    // The static initialiser runs once, so repeated calls install one factory.
    static const bool installed = [] {
        QAccessible::installFactory(dodorMapAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// A group "Garden" with 3 entries reads "Garden, 3 records"; a single record "Rose" reads "Rose,
// record" and its count is ignored.
QString DodorMapAccessible::nodeName(const QString &label, bool isGroup, qint64 entryCount)
{
    return isGroup ? u"%1, %2 records"_s.arg(label).arg(entryCount) : u"%1, record"_s.arg(label);
}

DodorMapPointerCanvas *DodorMapAccessible::canvas() const
{
    // The constructor takes only this canvas type, so the static cast holds; object() turns null
    // once the canvas is destroyed.
    return static_cast<DodorMapPointerCanvas *>(object());
}

// The engine holds the model's record graph as the screen last loaded it.
QList<DodorMapAccessible::Button> DodorMapAccessible::buttons() const
{
    // Same order as refreshChildren: entry 0 is the whole dodor and node n of the graph is entry n
    // + 1.
    QList<Button> list{{wholeDodorId, u"Your whole dodor"_s}};
    const DodorMapPointerCanvas *map = canvas();
    if (!map || !map->state())
        return list;
    for (const DodorMapNode &node : std::as_const(map->state()->engine()->graph.nodes)) {
        const bool group = node.isProject() || node.isTheme();
        list.append({node.id, nodeName(node.label, group, node.entryCount)});
    }
    return list;
}

QString DodorMapAccessible::nameOf(const QString &id) const
{
    if (id == wholeDodorId)
        return u"Your whole dodor"_s;
    const DodorMapPointerCanvas *map = canvas();
    if (!map || !map->state())
        return {};
    const auto &index = map->state()->engine()->nodeIndex;
    const auto node = index.constFind(id);
    // The node left the graph after the button was made; its name is then empty.
    if (node == index.cend())
        return {};
    return nodeName(node->label, node->isProject() || node->isTheme(), node->entryCount);
}

void DodorMapAccessible::press(const QString &id)
{
    const DodorMapPointerCanvas *map = canvas();
    if (!map || !map->state())
        return;
    DodorMapViewModel &vm = map->state()->vm();
    if (id == wholeDodorId)
        vm.clearSelection();
    else
        vm.centerOn(id, true);
}

void DodorMapAccessible::refreshChildren() const
{
    QStringList ids{wholeDodorId};
    if (const DodorMapPointerCanvas *map = canvas(); map && map->state()) {
        for (const DodorMapNode &node : std::as_const(map->state()->engine()->graph.nodes))
            ids.append(node.id);
    }
    // Keeps button pointers stable between queries while the ids and their order are unchanged. A
    // changed label or count needs no rebuild, since names are read live; a mere reordering does
    // rebuild them all.
    if (ids == m_childIds)
        return;
    for (QAccessibleInterface *child : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(child));
    m_children.clear();
    m_childIds = ids;
    // The const child queries end up here, but a button needs a mutable map to press.
    auto *self = const_cast<DodorMapAccessible *>(this);
    for (const QString &id : std::as_const(ids)) {
        auto *child = new DodorMapAccessibleButton(self, id);
        QAccessible::registerAccessibleInterface(child);
        m_children.append(child);
    }
}

QAccessibleInterface *DodorMapAccessible::parent() const
{
    const DodorMapPointerCanvas *map = canvas();
    if (!map)
        return nullptr;
    // The parent item comes first; the window stands in for a canvas that has none.
    if (QQuickItem *item = map->parentItem())
        return QAccessible::queryAccessibleInterface(item);
    return map->window() ? QAccessible::queryAccessibleInterface(map->window()) : nullptr;
}

QAccessibleInterface *DodorMapAccessible::child(int index) const
{
    refreshChildren();
    // Checked after the refresh, as an index from an earlier count may now be past the end; that
    // gives null.
    return index >= 0 && index < m_children.size() ? m_children.at(index) : nullptr;
}

int DodorMapAccessible::childCount() const
{
    refreshChildren();
    return int(m_children.size());
}

int DodorMapAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    refreshChildren();
    return int(m_children.indexOf(const_cast<QAccessibleInterface *>(child)));
}

QAccessibleInterface *DodorMapAccessible::childAt(int, int) const
{
    // The buttons all report the map's rectangle, so a point can't tell them apart; they are
    // reached by index.
    return nullptr;
}

QString DodorMapAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? u"Dodor map"_s : QString();
}

QAccessible::Role DodorMapAccessible::role() const
{
    return QAccessible::Graphic;
}

QAccessible::State DodorMapAccessible::state() const
{
    return {};
}

QRect DodorMapAccessible::rect() const
{
    const DodorMapPointerCanvas *map = canvas();
    if (!map || !map->window())
        return {};
    const QPointF topLeft = map->mapToGlobal(QPointF(0, 0));
    // The corner is rounded and the size truncated: a corner at 10.6 becomes 11, a width of 640.9
    // becomes 640.
    return QRect(topLeft.toPoint(), QSize(int(map->width()), int(map->height())));
}

} // namespace quorvel
