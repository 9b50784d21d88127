#include "RowPopups.h"

#include "QmlDeclarations.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace {

bool isQtPopup(const QString &type)
{
    static const QSet<QString> kinds{u"Menu"_s,       u"Popup"_s,       u"Dialog"_s,      u"Drawer"_s,
                                     u"ToolTip"_s,    u"FileDialog"_s,  u"FolderDialog"_s, u"MessageDialog"_s,
                                     u"ColorDialog"_s, u"FontDialog"_s};
    return kinds.contains(type);
}

// Objects bound to these are components of their own: made when their owner asks, or rows of their own list.
bool isMadeLater(const QmlObject &object)
{
    return unqualifiedType(object.type) == u"Component"_s || object.binding == u"delegate"_s
           || object.binding == u"sourceComponent"_s;
}

// `[id]` or `shows ? [id] : []`: a Repeater that makes one page for one record and makes it again for the next.
// `3` or `[280, 150, 90]`: a handful of rows the file itself writes down. Neither is a list of records.
bool makesNoListOfRecords(const QmlObject &repeater)
{
    static const QRegularExpression onePage(uR"(^\s*(?:[^?]*\?\s*)?\[[^,\[\]]+\](?:\s*:\s*\[\s*\])?\s*$)"_s);
    static const QRegularExpression written(uR"(^\s*(?:\d+|\[\s*(?:(?:-?[\d.]+|"[^"]*")\s*,?\s*)*\])\s*$)"_s);
    const QString model = repeater.values.value(u"model"_s);
    return onePage.match(model).hasMatch() || written.match(model).hasMatch();
}

class RowPopupSweep
{
public:
    explicit RowPopupSweep(const QMap<QString, QString> &texts)
        : set(texts)
    {
    }

    QStringList run()
    {
        set.forEachTop([this](const QmlObject &top, const QString &file) { findRows(top, file); });
        found.removeDuplicates();
        return found;
    }

private:
    void findRows(const QmlObject &object, const QString &file)
    {
        const bool repeater = unqualifiedType(object.type) == u"Repeater"_s;
        if (repeater && makesNoListOfRecords(object)) {
            for (const QmlObject &inside : object.objects)
                findRows(inside, file);
            return;
        }
        for (const QmlObject &inside : object.objects) {
            if (inside.binding == u"delegate"_s || (repeater && inside.binding.isEmpty())) {
                const QString row = file + u':' + QString::number(inside.line) + u' ' + inside.type;
                QSet<QString> entered;
                holds(inside, file, row, entered);
                enter(inside, file, row, entered);
            }
            findRows(inside, file);
        }
    }

    // Whether an object of `type` is a popup: one of Qt's, or an app component whose root is one.
    bool isPopup(const QString &type, const QString &file, int depth = 0) const
    {
        if (isQtPopup(unqualifiedType(type)))
            return true;
        QString declaredIn;
        const QmlObject *declared = set.declarationOf(type, file, declaredIn);
        return declared && depth < 12 && declared->type != type
               && isPopup(declared->type, declaredIn, depth + 1);
    }

    // Every popup the object makes with itself: its own children, and what the app's components among them hold.
    void holds(const QmlObject &object, const QString &file, const QString &row, QSet<QString> &entered)
    {
        for (const QmlObject &inside : object.objects) {
            if (isMadeLater(inside))
                continue;
            if (isPopup(inside.type, file)) {
                found.append(file + u':' + QString::number(inside.line) + u' ' + inside.type + u' '
                             + (inside.id.isEmpty() ? u"(no id)"_s : inside.id) + u", with every row of "_s + row);
                continue;
            }
            holds(inside, file, row, entered);
            enter(inside, file, row, entered);
        }
    }

    // The app component an object is an instance of, with what its own file declares inside it.
    void enter(const QmlObject &object, const QString &file, const QString &row, QSet<QString> &entered)
    {
        QString declaredIn;
        const QmlObject *declared = set.declarationOf(object.type, file, declaredIn);
        if (!declared)
            return;
        const QString key = declaredIn + u'#' + unqualifiedType(object.type);
        if (entered.contains(key))
            return;
        entered.insert(key);
        holds(*declared, declaredIn, row, entered);
        enter(*declared, declaredIn, row, entered);
    }

    QmlFileSet set;
    QStringList found;
};

} // namespace

QStringList popupsMadeWithEveryRow(const QMap<QString, QString> &files)
{
    return RowPopupSweep(files).run();
}

} // namespace quorvel::test
