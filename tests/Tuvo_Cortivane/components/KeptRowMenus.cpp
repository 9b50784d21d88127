#include "KeptRowMenus.h"

#include "QmlDeclarations.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>

using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace {

QString unqualifiedType(const QString &type)
{
    return type.section(u'.', -1);
}

bool isMenuOrPopup(const QString &type)
{
    static const QStringList kinds{u"Menu"_s, u"Popup"_s, u"Dialog"_s, u"Drawer"_s};
    return kinds.contains(unqualifiedType(type));
}

struct Row
{
    // The row's objects as one file declares them, and that file.
    const QmlObject *object;
    QString file;
};

class Sweep
{
public:
    explicit Sweep(const QMap<QString, QString> &texts)
    {
        for (auto text = texts.cbegin(); text != texts.cend(); ++text) {
            files.insert(text.key(), QmlDeclarations::read(text.value()));
            pathOfType.insert(QFileInfo(text.key()).completeBaseName(), text.key());
        }
    }

    QStringList run()
    {
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            walk(file->root, file.key());
            for (const QmlObject &component : file->components)
                walk(component, file.key());
        }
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
            const QmlDeclarations &declared = *files.constFind(in);
            const auto inlineComponent = declared.components.constFind(type);
            if (inlineComponent != declared.components.cend()) {
                row.append({&*inlineComponent, in});
                type = inlineComponent->type;
                continue;
            }
            const QString other = pathOfType.value(unqualifiedType(type));
            if (other.isEmpty() || other == in)
                break;
            in = other;
            row.append({&files.constFind(in)->root, in});
            type = files.constFind(in)->root.type;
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

    void menusIn(const QmlObject &object, const QList<Row> &row, const QString &file, const QString &repeater)
    {
        for (const QmlObject &inside : object.objects) {
            // Another list's rows are rows of their own.
            if (unqualifiedType(inside.type) == u"Repeater"_s || inside.binding == u"delegate"_s)
                continue;
            if (isMenuOrPopup(inside.type) && !inside.values.contains(u"visible"_s)
                && (inside.id.isEmpty() || !closesOnChange(row, inside.id)))
                found.append(file + u':' + QString::number(inside.line) + u' ' + inside.type + u' '
                             + (inside.id.isEmpty() ? u"(no id)"_s : inside.id) + u", a row of the Repeater at "_s + repeater);
            menusIn(inside, row, file, repeater);
        }
    }

    void check(const QList<Row> &row, const QString &repeater)
    {
        for (const Row &part : row)
            menusIn(*part.object, row, part.file, repeater);
    }

    QMap<QString, QmlDeclarations> files;
    QHash<QString, QString> pathOfType;
    QStringList found;
};

} // namespace

QStringList keptRowMenusLeftOpen(const QMap<QString, QString> &files)
{
    return Sweep(files).run();
}

} // namespace quorvel::test
