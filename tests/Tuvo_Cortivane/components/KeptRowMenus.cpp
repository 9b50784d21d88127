#include "KeptRowMenus.h"

#include "QmlDeclarations.h"


using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace {

bool isMenuOrPopup(const QString &type)
{
    static const QStringList kinds{u"Menu"_s, u"Popup"_s, u"Dialog"_s, u"Drawer"_s, u"OnDemandPopup"_s};
    return kinds.contains(unqualifiedType(type));
}

struct Row
{
    // The row's objects as one file declares them, and that file.
    const QmlObject *object;
    QString file;
};

class KeptRowSweep
{
public:
    explicit KeptRowSweep(const QMap<QString, QString> &texts)
        : set(texts)
    {
    }

    QStringList run()
    {
        set.forEachTop([this](const QmlObject &top, const QString &file) { walk(top, file); });
        return found;
    }

private:
    void walk(const QmlObject &object, const QString &file)
    {
        if (unqualifiedType(object.type) == u"Repeater"_s && overKeptRows(object)) {
            for (const QmlObject &inside : object.objects) {
                if (inside.binding.isEmpty() || inside.binding == u"delegate"_s)
                    check(rowOf(inside, file), file + u':' + QString::number(object.line));
            }
        }
        for (const QmlObject &inside : object.objects)
            walk(inside, file);
    }

    static bool overKeptRows(const QmlObject &repeater)
    {
        for (const QmlObject &inside : repeater.objects)
            if (inside.binding == u"model"_s)
                return unqualifiedType(inside.type) == u"KeptRows"_s;
        return false;
    }

    // The delegate as written, then the component it is an instance of, and that one's own, while they are the app's.
    QList<Row> rowOf(const QmlObject &delegate, const QString &file)
    {
        QList<Row> row{{&delegate, file}};
        QString type = delegate.type;
        QString in = file;
        for (int depth = 0; depth < 12; ++depth) {
            QString declaredIn;
            const QmlObject *declared = set.declarationOf(type, in, declaredIn);
            // A file's root of its own name is the file itself, not a component it holds.
            if (!declared || (declaredIn == in && declared == &set.files.constFind(in)->root))
                break;
            row.append({declared, declaredIn});
            type = declared->type;
            in = declaredIn;
        }
        return row;
    }

    // Whether any object of the row closes `id` when a property it reads changes.
    static bool closesOnChange(const QList<Row> &row, const QString &id)
    {
        const QString close = id + u".close()"_s;
        for (const Row &part : row) {
            for (auto value = part.object->values.cbegin(); value != part.object->values.cend(); ++value)
                if (value.key().startsWith(u"on"_s) && value.key().endsWith(u"Changed"_s) && value.value().contains(close))
                    return true;
        }
        return false;
    }

    static const QmlObject *madeOnDemand(const QmlObject &object)
    {
        if (unqualifiedType(object.type) != u"OnDemandPopup"_s)
            return nullptr;
        for (const QmlObject &inside : object.objects)
            if (inside.binding == u"sourceComponent"_s)
                return &inside;
        return nullptr;
    }

    void menusIn(const QmlObject &object, const QList<Row> &row, const QString &file, const QString &repeater)
    {
        for (const QmlObject &inside : object.objects) {
            // Another list's rows are rows of their own.
            if (unqualifiedType(inside.type) == u"Repeater"_s || inside.binding == u"delegate"_s)
                continue;
            // A popup made on demand is its component's: its visibility may follow the record there.
            const QmlObject *made = madeOnDemand(inside);
            if (isMenuOrPopup(inside.type) && !inside.values.contains(u"visible"_s)
                && !(made && made->values.contains(u"visible"_s))
                && (inside.id.isEmpty() || !closesOnChange(row, inside.id)))
                found.append(file + u':' + QString::number(inside.line) + u' ' + inside.type + u' '
                             + (inside.id.isEmpty() ? u"(no id)"_s : inside.id) + u", a row of the Repeater at "_s + repeater);
            if (!made)
                menusIn(inside, row, file, repeater);
        }
    }

    void check(const QList<Row> &row, const QString &repeater)
    {
        for (const Row &part : row)
            menusIn(*part.object, row, part.file, repeater);
    }

    QmlFileSet set;
    QStringList found;
};

} // namespace

QStringList keptRowMenusLeftOpen(const QMap<QString, QString> &files)
{
    return KeptRowSweep(files).run();
}

} // namespace quorvel::test
