#include "LayoutRepeaters.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <memory>

using namespace Qt::StringLiterals;

namespace quorvel::test {

namespace {

constexpr int deepestComponentChain = 12;

QString unqualifiedType(const QString &type)
{
    return type.section(u'.', -1);
}

// A model whose rows never change while the Repeater lives, or KeptRows: a count, a list written out in the file,
// the length of a list.
bool keepsRows(const QString &model)
{
    static const QRegularExpression kept(uR"(^(\d+|\[.*|.*\.length)$)"_s, QRegularExpression::DotMatchesEverythingOption);
    return model.isEmpty() || kept.match(model).hasMatch();
}

} // namespace

LayoutRepeaters::LayoutRepeaters(QMap<QString, QString> files, QQmlEngine &engine)
    : m_engine(engine)
{
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        QmlDeclarations read = QmlDeclarations::read(file.value());
        if (!read.error.isEmpty())
            m_problems.append(file.key() + u": "_s + read.error);
        m_pathOfType.insert(QFileInfo(file.key()).completeBaseName(), file.key());
        m_files.insert(file.key(), std::move(read));
    }
}

LayoutRepeaters::Landing LayoutRepeaters::landing(const QString &type, const QString &filePath, int depth)
{
    const QmlDeclarations &file = *m_files.constFind(filePath);
    if (depth < deepestComponentChain) {
        const auto inlineComponent = file.components.constFind(type);
        if (inlineComponent != file.components.cend())
            return rootLanding(*inlineComponent, filePath, depth + 1);
        const QString other = m_pathOfType.value(unqualifiedType(type));
        if (!other.isEmpty() && other != filePath)
            return rootLanding(m_files.constFind(other)->root, other, depth + 1);
    }
    return {type, &file, filePath};
}

// The children given to an instance of a component land in its root, or in the object its default property
// alias names.
LayoutRepeaters::Landing LayoutRepeaters::rootLanding(const QmlObject &root, const QString &filePath, int depth)
{
    if (!root.defaultAliasTarget.isEmpty()) {
        if (const QmlObject *target = root.withId(root.defaultAliasTarget))
            return landing(target->type, filePath, depth);
        m_problems.append(filePath + u": the default property alias names no object of the file"_s);
    }
    return landing(root.type, filePath, depth);
}

bool LayoutRepeaters::isLayout(const Landing &where)
{
    const QString key = where.file->imports.join(u'\n') + u'\n' + where.type;
    const auto known = m_layoutTypes.constFind(key);
    if (known != m_layoutTypes.cend())
        return *known;
    // Made beside the file that names the type, so the types of its own folder are found as the file finds them.
    QQmlComponent component(&m_engine);
    const QString folder = QFileInfo(where.filePath).path();
    component.setData((where.file->imports.join(u'\n') + u'\n' + where.type + u" {}\n"_s).toUtf8(),
                      QUrl(u"qrc"_s + folder + u"/LayoutRepeatersProbe.qml"_s));
    std::unique_ptr<QObject> made(component.create());
    bool layout = false;
    if (!made) {
        m_problems.append(where.filePath + u": the engine could not make a "_s + where.type + u": "_s
                          + component.errorString());
    } else {
        layout = made->inherits("QQuickLayout") || made->inherits("quorvel::FlowLayout");
    }
    m_layoutTypes.insert(key, layout);
    return layout;
}

void LayoutRepeaters::walk(const QmlObject &object, const QmlObject *parent, const QString &filePath, QList<Found> &found)
{
    // A Repeater given to a property (a Loader's sourceComponent, a view's delegate) is placed by what it is
    // given to, not by the object around it; its own rows land in the object its Loader or view is.
    if (unqualifiedType(object.type) == u"Repeater"_s && object.binding.isEmpty() && parent && !parent->type.isEmpty()) {
        const Landing where = landing(parent->type, filePath, 0);
        if (isLayout(where)) {
            QString model = object.values.value(u"model"_s);
            bool kept = keepsRows(model);
            for (const QmlObject &bound : object.objects) {
                if (bound.binding == u"model"_s) {
                    model = bound.type + u" {…}"_s;
                    kept = unqualifiedType(bound.type) == u"KeptRows"_s;
                }
            }
            if (!kept) {
                QString landsIn = parent->type;
                if (where.type != parent->type)
                    landsIn += u" → "_s + where.type;
                found.append({filePath + u':' + QString::number(object.line), model, landsIn});
            }
        }
    }
    for (const QmlObject &child : object.objects)
        walk(child, &object, filePath, found);
}

namespace {

int repeatersIn(const QmlObject &object)
{
    int count = unqualifiedType(object.type) == u"Repeater"_s ? 1 : 0;
    for (const QmlObject &inside : object.objects)
        count += repeatersIn(inside);
    return count;
}

} // namespace

int LayoutRepeaters::repeaterCount() const
{
    int count = 0;
    for (const QmlDeclarations &file : m_files) {
        count += repeatersIn(file.root);
        for (const QmlObject &component : file.components)
            count += repeatersIn(component);
    }
    return count;
}

QList<LayoutRepeaters::Found> LayoutRepeaters::overAPlainList()
{
    QList<Found> found;
    for (auto file = m_files.cbegin(); file != m_files.cend(); ++file) {
        walk(file->root, nullptr, file.key(), found);
        for (const QmlObject &component : file->components)
            walk(component, nullptr, file.key(), found);
    }
    return found;
}

} // namespace quorvel::test
