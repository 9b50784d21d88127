#include "WalkRows.h"

#include "ListWalk.h"
#include "WalkItems.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMetaProperty>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUuid>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtQml/QJSValue>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace walk {

namespace {

bool idLike(const QString &name)
{
    return name == QStringLiteral("id") || (name.size() > 2 && name.endsWith(QStringLiteral("Id")));
}

// In the order a row shows them: a display role gives the title as it is shown ("Untitled" for an empty one).
const QStringList &titleNames()
{
    static const QStringList names{QStringLiteral("displayTitle"), QStringLiteral("title"), QStringLiteral("name"),
                                   QStringLiteral("displayName"),  QStringLiteral("label"), QStringLiteral("text")};
    return names;
}

bool titleLike(const QString &name)
{
    return titleNames().contains(name);
}

QVariant plain(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

QString shortText(const QVariant &value)
{
    const QString text = plain(value).toString().simplified();
    return text.size() > 80 ? text.left(79) + QStringLiteral("…") : text;
}

QString idText(const QVariant &value)
{
    QString text = plain(value).toString().trimmed();
    if (text.startsWith(u'{') && text.endsWith(u'}'))
        text = text.mid(1, text.size() - 2);
    return text.toLower();
}

QString folded(const QString &text)
{
    return text.simplified().toCaseFolded();
}

bool sameValue(const QString &name, const QVariant &a, const QVariant &b)
{
    return idLike(name) ? idText(a) == idText(b) : folded(plain(a).toString()) == folded(plain(b).toString());
}

bool looksLikeId(const QString &text)
{
    return !QUuid::fromString(text).isNull();
}

// The server's column for a field of the app's (`displayName` is `display_name`).
QString columnOf(const QString &name)
{
    QString column;
    for (const QChar c : name) {
        if (c.isUpper() && !column.isEmpty())
            column += u'_';
        column += c.toLower();
    }
    return column;
}

struct Field
{
    QString name;
    QVariant value;
};

// The id and title fields of one record, in the order its model names them. A record that is an id and nothing
// more (a list of ids) is one field named `modelData`.
struct Record
{
    QList<Field> fields;

    const Field *field(const QString &name) const
    {
        const auto found = std::find_if(fields.begin(), fields.end(), [&](const Field &field) { return field.name == name; });
        return found == fields.end() ? nullptr : &*found;
    }
    bool bareId() const { return fields.size() == 1 && fields.constFirst().name == QStringLiteral("modelData"); }
    // A row of fixed controls (a card's buttons by name) stands for no record: a record has an id.
    bool hasId() const
    {
        return bareId() || std::any_of(fields.begin(), fields.end(), [](const Field &field) { return idLike(field.name); });
    }
    // The id as the server keys its row, empty where the record has none.
    QString key() const
    {
        if (const Field *named = field(QStringLiteral("id")))
            return idText(named->value);
        for (const Field &field : fields) {
            if (idLike(field.name) || bareId())
                return idText(field.value);
        }
        return {};
    }
    QString id() const
    {
        if (const Field *named = field(QStringLiteral("id")))
            return shortText(named->value);
        for (const Field &field : fields) {
            if (idLike(field.name) || bareId())
                return shortText(field.value);
        }
        return QStringLiteral("(no id)");
    }
    // The title the row shows: the display role where there is one, else the first title the model gives.
    const Field *title() const
    {
        for (const QString &name : titleNames()) {
            if (const Field *found = field(name); found && !plain(found->value).toString().trimmed().isEmpty())
                return found;
        }
        return nullptr;
    }
};

void addField(Record &record, const QString &name, const QVariant &value)
{
    if ((idLike(name) || titleLike(name)) && !record.field(name))
        record.fields.append(Field{name, plain(value)});
}

// What one element of a plain list, or a `modelData` role, says of its record.
void addElement(Record &record, const QVariant &element)
{
    const QVariant value = plain(element);
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto at = map.begin(); at != map.end(); ++at)
            addField(record, at.key(), at.value());
    } else if (QObject *object = value.value<QObject *>()) {
        const QMetaObject *meta = object->metaObject();
        for (int index = QObject::staticMetaObject.propertyCount(); index < meta->propertyCount(); ++index) {
            const QMetaProperty property = meta->property(index);
            const QString name = QString::fromLatin1(property.name());
            if (idLike(name) || titleLike(name))
                addField(record, name, property.read(object));
        }
    } else if (value.typeId() == QMetaType::QString && looksLikeId(value.toString()) && record.fields.isEmpty()) {
        record.fields.append(Field{QStringLiteral("modelData"), value});
    }
}

// The record at `index` of a view's or a Repeater's model: an item model's roles, or a plain list's element.
Record recordAt(const QVariant &model, int index)
{
    Record record;
    const QVariant value = plain(model);
    if (auto *items = qobject_cast<QAbstractItemModel *>(value.value<QObject *>())) {
        const QHash<int, QByteArray> names = items->roleNames();
        QList<int> roles = names.keys();
        std::sort(roles.begin(), roles.end());
        const QModelIndex at = items->index(index, 0);
        for (const int role : roles) {
            const QString name = QString::fromLatin1(names.value(role));
            if (name == QStringLiteral("modelData"))
                addElement(record, items->data(at, role));
            else
                addField(record, name, items->data(at, role));
        }
        return record;
    }
    if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString) {
        const QVariantList elements = value.value<QVariantList>();
        if (index < elements.size())
            addElement(record, elements.at(index));
        return record;
    }
    if (value.value<QObject *>() && index == 0)
        addElement(record, value);
    return record;
}

QString plainClassName(const QMetaObject *meta)
{
    QString name = QString::fromLatin1(meta->className());
    name = name.section(QStringLiteral("_QML"), 0, 0);
    return name.section(QStringLiteral("::"), -1);
}

bool isState(const QObject *object)
{
    return object && !qobject_cast<const QQuickItem *>(object) && plainClassName(object->metaObject()).endsWith(QStringLiteral("State"));
}

// Made by the row for itself (not a page's state the row was handed).
bool ownedBy(const QQuickItem *row, const QObject *object)
{
    for (const QObject *at = object->parent(); at; at = at->parent()) {
        if (at == row)
            return true;
        if (const auto *item = qobject_cast<const QQuickItem *>(at); item && row->isAncestorOf(item))
            return true;
    }
    return false;
}

QList<QObject *> rowStates(QQuickItem *row)
{
    QList<QObject *> states;
    const auto add = [&](QObject *object) {
        if (isState(object) && !states.contains(object) && ownedBy(row, object))
            states.append(object);
    };
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        for (QObject *child : item->children())
            add(child);
        const QMetaObject *meta = item->metaObject();
        for (int index = QQuickItem::staticMetaObject.propertyCount(); index < meta->propertyCount(); ++index) {
            const QMetaProperty property = meta->property(index);
            if (property.metaType().flags() & QMetaType::PointerToQObject)
                add(property.read(item).value<QObject *>());
        }
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(row);
    return states;
}

// The texts the row shows: every visible text, label and field inside it.
QStringList shownTexts(QQuickItem *row)
{
    QStringList texts;
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0.01)
            return;
        const QVariant text = item->property("text");
        // A password field's text is not shown.
        const bool hidden = item->inherits("QQuickTextInput") && item->property("echoMode").toInt() != 0;
        if (text.typeId() == QMetaType::QString && !text.toString().trimmed().isEmpty() && !hidden)
            texts.append(Qt::mightBeRichText(text.toString()) ? QTextDocumentFragment::fromHtml(text.toString()).toPlainText() : text.toString());
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(row);
    return texts;
}

// Whether one of the texts shows the title: whole, inside a longer text, or elided to its start.
bool showsTitle(const QStringList &texts, const QString &title)
{
    const QString wanted = folded(title);
    if (wanted.isEmpty())
        return true;
    for (const QString &text : texts) {
        QString shown = folded(text);
        if (shown == wanted || (wanted.size() >= 3 && shown.contains(wanted)))
            return true;
        bool elided = false;
        for (const QString &ellipsis : {QStringLiteral("…"), QStringLiteral("...")}) {
            if (shown.endsWith(ellipsis)) {
                shown.chop(ellipsis.size());
                elided = true;
            }
        }
        shown = shown.trimmed();
        if (elided && shown.size() >= 3 && wanted.startsWith(shown))
            return true;
    }
    return false;
}

// A state object of the kept one's type made anew for the same record: the object and id properties the row
// gave the kept one are given to it (nothing the user typed, nothing it would write), and it reads the record as
// a row made now would. Null where the type cannot be made from QML.
class FreshState
{
public:
    explicit FreshState(QObject *kept)
    {
        QQmlEngine *engine = qmlEngine(kept);
        QQmlContext *context = qmlContext(kept);
        if (!engine || !context)
            return;
        const QMetaObject *meta = kept->metaObject();
        while (meta && QByteArray(meta->className()).contains("_QML"))
            meta = meta->superClass();
        if (!meta)
            return;
        const int element = meta->indexOfClassInfo("QML.Element");
        const int creatable = meta->indexOfClassInfo("QML.Creatable");
        if (element < meta->classInfoOffset()
            || (creatable >= meta->classInfoOffset() && QByteArray(meta->classInfo(creatable).value()) == "false"))
            return;
        QString type = QString::fromLatin1(meta->classInfo(element).value());
        if (type == QStringLiteral("auto"))
            type = plainClassName(meta);
        if (type == QStringLiteral("anonymous"))
            return;
        QQmlComponent *component = componentFor(engine, type, context->baseUrl());
        if (!component)
            return;
        m_object.reset(component->create(context));
        if (!m_object)
            return;
        for (int index = QObject::staticMetaObject.propertyCount(); index < meta->propertyCount(); ++index) {
            const QMetaProperty property = meta->property(index);
            const QString name = QString::fromLatin1(property.name());
            if (property.isWritable() && !titleLike(name)
                && (idLike(name) || (property.metaType().flags() & QMetaType::PointerToQObject)))
                property.write(m_object.get(), property.read(kept));
        }
    }

    QObject *object() const { return m_object.get(); }

private:
    // One component per type and file, made with the imports of the file the kept state was declared in.
    static QQmlComponent *componentFor(QQmlEngine *engine, const QString &type, const QUrl &file)
    {
        static QHash<QString, QPointer<QQmlComponent>> made;
        static QSet<QString> failed;
        const QString key = QString::number(quintptr(engine)) + u' ' + type + u' ' + file.toString();
        if (failed.contains(key))
            return nullptr;
        if (QQmlComponent *component = made.value(key))
            return component;
        const QString path = file.scheme() == QStringLiteral("qrc") ? u':' + file.path() : file.toLocalFile();
        QFile source(path);
        QByteArray text;
        if (!path.isEmpty() && source.open(QIODevice::ReadOnly)) {
            static const QRegularExpression import(QStringLiteral("^\\s*import\\s"));
            for (const QByteArray &line : source.readAll().split('\n')) {
                if (import.match(QString::fromUtf8(line)).hasMatch())
                    text += line + '\n';
            }
        }
        text += type.toUtf8() + " {}\n";
        auto *component = new QQmlComponent(engine, engine);
        component->setData(text, file.resolved(QUrl(QStringLiteral("WalkRowsFreshState.qml"))));
        if (!component->isReady()) {
            failed.insert(key);
            delete component;
            return nullptr;
        }
        made.insert(key, component);
        return component;
    }

    std::unique_ptr<QObject> m_object;
};

class RowCheck
{
public:
    RowCheck(QString place, QStringList *faults, const ServerRows *server)
        : m_place(std::move(place))
        , m_faults(faults)
        , m_server(server)
    {
    }

    // The row's record is one the server holds, or one it does not (the list may be of the server's records or not).
    bool onServer() const { return m_onServer; }
    bool notOnServer() const { return m_notOnServer; }

    // Whether the row stands for a record and was checked.
    bool check(QQuickItem *row, int index, const Record &record)
    {
        if (!record.hasId() || !shown(row))
            return false;
        // A delegate that fills most of its window is a page made for one record (the note page the notes list
        // makes for its selection), not a row of a list.
        if (row->window() && row->height() > row->window()->height() * 0.6 && row->width() > row->window()->width() * 0.3)
            return false;
        checkShown(row, index, record);
        return true;
    }

private:
    void checkShown(QQuickItem *row, int index, const Record &record)
    {
        m_row = index;
        m_record = record.id();
        const QList<QObject *> states = rowStates(row);
        const QVariantMap *server = nullptr;
        // A record another device changed since the app last read it is the app's to learn at its next read.
        if (const QString key = record.key(); m_server && !key.isEmpty() && !m_server->unread.contains(key)) {
            const auto found = m_server->rows.constFind(key);
            server = found == m_server->rows.constEnd() ? nullptr : &*found;
            m_onServer = server != nullptr;
            m_notOnServer = !server;
        }
        // What the model gives is what the server holds, once the app has refreshed.
        if (server && !record.bareId()) {
            for (const Field &field : record.fields) {
                const QVariant column = server->value(columnOf(field.name));
                if (column.isValid() && !column.isNull() && !sameValue(field.name, field.value, column))
                    return fault(shortText(field.value), field.name + QStringLiteral(" on the server"), column);
            }
        }
        Record held = record;
        // A list of ids: the row's own property (or its state's) that holds the id names it.
        if (record.bareId()) {
            const QVariant id = record.fields.constFirst().value;
            QString name;
            for (QObject *object : QList<QObject *>{row} + states) {
                const QMetaObject *meta = object->metaObject();
                for (int at = QObject::staticMetaObject.propertyCount(); at < meta->propertyCount() && name.isEmpty(); ++at) {
                    const QString candidate = QString::fromLatin1(meta->property(at).name());
                    if (idLike(candidate) && sameValue(candidate, meta->property(at).read(object), id))
                        name = candidate;
                }
                if (!name.isEmpty())
                    break;
            }
            if (name.isEmpty())
                return;
            held.fields = {Field{name, id}};
        }
        // The delegate's own properties of the record's names.
        for (const Field &field : std::as_const(held.fields)) {
            if (field.name == QStringLiteral("modelData") || plain(field.value).toString().isEmpty())
                continue;
            if (row->metaObject()->indexOfProperty(field.name.toLatin1().constData()) < 0)
                continue;
            const QVariant own = row->property(field.name.toLatin1().constData());
            if (!sameValue(field.name, own, field.value))
                return fault(shortText(own), field.name, field.value);
        }
        // Its states hold the same record.
        const Field *title = held.title();
        std::optional<Field> freshTitle;
        for (QObject *state : states) {
            if (!namesRecords(state, held))
                continue;
            for (const Field &field : std::as_const(held.fields)) {
                const QVariant own = state->property(field.name.toLatin1().constData());
                // A state given no id stands for no record (a to-do's assignee chip shows only a name).
                if (!own.isValid() || (idLike(field.name) && plain(own).toString().isEmpty()))
                    continue;
                if (!plain(field.value).toString().isEmpty() && !sameValue(field.name, own, field.value))
                    return fault(shortText(own), field.name, field.value);
            }
            if (title || state->property("unsavedNotice").toString().size() > 0)
                continue;
            // The model gives no title: the server's row says it, or (over a backend of fixed answers) a state made
            // now for the record reads it.
            for (const QString &name : titleNames()) {
                const QVariant own = state->property(name.toLatin1().constData());
                if (!own.isValid())
                    continue;
                QVariant now;
                QString said = QStringLiteral("title");
                if (server) {
                    now = server->value(columnOf(name));
                    said = QStringLiteral("title on the server");
                } else if (FreshState fresh(state); fresh.object()) {
                    now = fresh.object()->property(name.toLatin1().constData());
                }
                if (!now.isValid() || now.isNull())
                    break;
                if (!plain(now).toString().trimmed().isEmpty() && !sameValue(name, own, now))
                    return fault(shortText(own), said, now);
                if (!freshTitle && !plain(now).toString().trimmed().isEmpty())
                    freshTitle = Field{name, now};
                break;
            }
        }
        if (!title && freshTitle)
            title = &*freshTitle;
        if (!title)
            return;
        QStringList texts = shownTexts(row);
        texts.removeIf([](const QString &text) { return text.trimmed().isEmpty(); });
        // A row that shows no words (a picture, a chip still loading) claims no title.
        if (texts.isEmpty())
            return;
        if (!showsTitle(texts, plain(title->value).toString()))
            fault(shortText(texts.constFirst()), QStringLiteral("title"), title->value);
    }

    // Whether the state names a record as the model does (one of the record's id names, not empty).
    static bool namesRecords(const QObject *state, const Record &record)
    {
        for (const Field &field : record.fields) {
            if (!idLike(field.name))
                continue;
            const QVariant own = state->property(field.name.toLatin1().constData());
            if (own.isValid() && !plain(own).toString().isEmpty())
                return true;
        }
        return false;
    }

    void fault(const QString &shown, const QString &name, const QVariant &value)
    {
        m_faults->append(QStringLiteral("%1 row %2 shows \"%3\" for record %4 whose %5 is \"%6\"")
                             .arg(m_place)
                             .arg(m_row)
                             .arg(shown, m_record, name, shortText(value)));
    }

    QString m_place;
    QStringList *m_faults;
    const ServerRows *m_server;
    bool m_onServer = false;
    bool m_notOnServer = false;
    int m_row = 0;
    QString m_record;
};

// The Repeater that made `row`, and the row's index in it.
std::pair<QQuickItem *, int> repeaterOf(QQuickItem *row)
{
    if (!row->parentItem())
        return {nullptr, -1};
    for (QQuickItem *sibling : row->parentItem()->childItems()) {
        if (!sibling->inherits("QQuickRepeater"))
            continue;
        const int count = sibling->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *made = nullptr;
            QMetaObject::invokeMethod(sibling, "itemAt", Q_RETURN_ARG(QQuickItem *, made), Q_ARG(int, index));
            if (made == row)
                return {sibling, index};
        }
    }
    return {nullptr, -1};
}

} // namespace

QStringList rowFaults(QQuickWindow *window, QStringList *checked, const ServerRows *server)
{
    QStringList faults;
    QSet<QQuickItem *> seen;
    QStringList places;
    QHash<QString, int> rows;
    // A list some of whose records the server holds is a list of the server's: its rows of records the server
    // no longer holds are faults.
    QSet<QString> serversLists;
    QList<std::pair<QString, QString>> gone;
    const auto checkRow = [&](const QString &place, QQuickItem *row, const QVariant &model, int index) {
        if (!row || seen.contains(row))
            return;
        seen.insert(row);
        const Record record = recordAt(model, index);
        RowCheck check(place, &faults, server);
        if (check.check(row, index, record)) {
            if (!rows.contains(place))
                places.append(place);
            ++rows[place];
            if (check.onServer())
                serversLists.insert(place);
            if (check.notOnServer())
                gone.append({place, QStringLiteral("%1 row %2 shows record %3, which the server no longer holds").arg(place).arg(index).arg(record.id())});
        }
    };
    const auto checkView = [&](const QString &place, QQuickItem *view) {
        const QVariant model = view->property("model");
        const int count = view->property("count").toInt();
        for (int index = 0; index < count; ++index)
            checkRow(place, viewRow(view, index), model, index);
    };
    const auto checkRepeater = [&](const QString &place, QQuickItem *repeater) {
        const QVariant model = repeater->property("model");
        const int count = repeater->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            checkRow(place, row, model, index);
        }
    };
    // The lists a user chooses rows in, by the places the list walk names them.
    for (const FoundList &list : listsIn(window)) {
        if (!list.list)
            continue;
        if (list.rows.isEmpty()) {
            checkView(list.place, list.list);
            continue;
        }
        for (const QPointer<QQuickItem> &row : list.rows) {
            if (!row)
                continue;
            const auto [repeater, index] = repeaterOf(row);
            if (repeater)
                checkRow(list.place, row, repeater->property("model"), index);
        }
    }
    // Every other view and Repeater shown holds records too (a note's to-dos, a card's rows).
    const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (item->inherits("QQuickItemView"))
            checkView(windowName(window) + u' ' + itemPath(item), item);
        else if (item->inherits("QQuickRepeater"))
            checkRepeater(windowName(window) + u' ' + itemPath(item), item);
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(window->contentItem());
    for (const auto &[place, fault] : std::as_const(gone)) {
        if (serversLists.contains(place))
            faults.append(fault);
    }
    if (checked) {
        for (const QString &place : std::as_const(places))
            checked->append(QStringLiteral("%1 (%2)").arg(place).arg(rows.value(place)));
    }
    return faults;
}

} // namespace walk
