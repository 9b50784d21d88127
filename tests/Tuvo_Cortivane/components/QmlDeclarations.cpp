/*
 * Turns QML text into a tree of objects with their types, ids, lines, bindings and nested objects,
 * and finds the object that declares a type, with no QML engine running. QmlDeclarations::read()
 * hands the text to a Reader, a recursive descent parser: body() reads an object's statements,
 * value() reads what follows a colon, and each calls the other for nested objects. Its methods
 * share one cursor, `at`, so the order in which they read and step back matters. QmlFileSet reads
 * a map of files this way and resolves type names among them; appQmlFiles() builds such a map from
 * the app's resources.
 */
#include "QmlDeclarations.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel::test {

// Searches depth first, the object itself before its children. The result points into this tree,
// so it holds only while the tree is unchanged. Inline components are stored in
// QmlDeclarations::components, so a search from the root does not enter them.
const QmlObject *QmlObject::withId(const QString &wanted) const
{
    if (id == wanted)
        return this;
    for (const QmlObject &object : objects)
        if (const QmlObject *found = object.withId(wanted))
            return found;
    return nullptr;
}

namespace {

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

// A slash after one of these opens a regular expression, not a division.
const QString startsARegex = QStringLiteral("(,=:[!&|?{};");

bool isIdentifierPart(QChar c)
{
    // False for the null QChar that peek() gives past the end, which is what stops the identifier
    // loops there.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Reads the object structure of a QML file; the JavaScript in it is only skipped, as far as where it ends.
class Reader
{
public:
    explicit Reader(const QString &text)
        : s(text)
    {
        // Collected in ascending order, as the binary search in lineAt() needs.
        for (qsizetype i = 0; i < s.size(); ++i)
            if (s.at(i) == u'\n')
                newlines.push_back(i);
    }

    QmlDeclarations read()
    {
        QmlDeclarations file;
        for (;;) {
            skipSpace();
            const qsizetype start = at;
            const QString word = identifier();
            if (word == u"import"_s || word == u"pragma"_s) {
                while (!atEnd() && peek() != u'\n')
                    ++at;
                if (word == u"import"_s)
                    file.imports.append(s.mid(start, at - start).trimmed());
                continue;
            }
            // The word belongs to the root's type. Stepping back lets path() read it whole: for
            // `T.Popup`, identifier() had stopped after `T`.
            at = start;
            break;
        }
        file.root.line = lineAt(at);
        file.root.type = path();
        skipSpace();
        if (file.root.type.isEmpty() || !take(u'{'))
            fail(u"no root object"_s);
        else if (body(file.root, file)) {
            skipSpace();
            if (!atEnd())
                fail(u"text after the root object"_s);
        }
        // When this is set, the root may still hold what was read before the failure, so check it
        // before relying on the tree.
        file.error = error;
        return file;
    }

private:
    bool atEnd() const { return at >= s.size(); }
    // Gives a null QChar past the end, so lookahead needs no bounds check and take() of a real
    // character fails there.
    QChar peek(qsizetype ahead = 0) const { return at + ahead < s.size() ? s.at(at + ahead) : QChar(); }
    int lineAt(qsizetype position) const
    {
        return int(std::lower_bound(newlines.begin(), newlines.end(), position) - newlines.begin()) + 1;
    }
    void fail(const QString &what)
    {
        // The first message wins. value() does not tell body() that a nested object failed, so
        // reading may go on and fail again from a misplaced cursor.
        if (error.isEmpty())
            error = u"line "_s + QString::number(lineAt(at)) + u": "_s + what;
    }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++at;
        return true;
    }

    // Spaces, line ends and comments.
    void skipSpace()
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                ++at;
            } else if (peek() == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n')
                    ++at;
            } else if (peek() == u'/' && peek(1) == u'*') {
                const qsizetype end = s.indexOf(u"*/"_s, at + 2);
                // A comment that is never closed runs to the end of the text.
                at = end < 0 ? s.size() : end + 2;
            } else {
                return;
            }
        }
    }
    // Spaces and comments on the current line only.
    void skipLineSpace()
    {
        // Stopping at the line end keeps a statement that may end there, such as `property int
        // count`, from reaching into the next one.
        while (!atEnd() && peek() != u'\n' && (peek().isSpace() || (peek() == u'/' && peek(1) == u'*'))) {
            if (peek() == u'/') {
                const qsizetype end = s.indexOf(u"*/"_s, at + 2);
                at = end < 0 ? s.size() : end + 2;
            } else {
                ++at;
            }
        }
    }

    QString identifier()
    {
        const qsizetype start = at;
        if (!isIdentifierStart(peek()))
            return {};
        while (isIdentifierPart(peek()))
            ++at;
        return s.mid(start, at - start);
    }
    // `name` or `a.b.c`.
    QString path()
    {
        const qsizetype start = at;
        if (identifier().isEmpty())
            return {};
        while (peek() == u'.' && isIdentifierStart(peek(1))) {
            ++at;
            identifier();
        }
        return s.mid(start, at - start);
    }

    void skipString()
    {
        const QChar quote = peek();
        ++at;
        while (!atEnd() && peek() != quote) {
            // A backslash takes the next character with it, so an escaped quote does not close the
            // string. An unclosed string can leave `at` beyond the text's size, which atEnd(),
            // peek() and mid() all accept.
            if (peek() == u'\\')
                ++at;
            ++at;
        }
        ++at;
    }

    // A regular expression literal, its character classes included (`/^file:\/\//`).
    void skipRegex()
    {
        ++at;
        // A slash inside a class does not end the literal: in `/[/]/g` the second slash is passed
        // over, the third one closes, and the loop below takes the flag `g`.
        bool inClass = false;
        while (!atEnd() && peek() != u'\n') {
            const QChar c = peek();
            ++at;
            if (c == u'\\')
                ++at;
            else if (c == u'[')
                inClass = true;
            else if (c == u']')
                inClass = false;
            else if (c == u'/' && !inClass)
                break;
        }
        while (isIdentifierPart(peek()))
            ++at;
    }

    // From an opening bracket to its closing one, strings and comments skipped.
    void skipBalanced()
    {
        int depth = 0;
        // The last character that was not a space, which tells a regular expression from a
        // division: a slash after `(` opens a literal, one after `a` divides.
        QChar last;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'"' || c == u'\'' || c == u'`') {
                skipString();
                // Stands for a finished value, so a slash right after it is read as a division.
                last = u'0';
                continue;
            }
            if (c == u'/' && peek(1) != u'/' && peek(1) != u'*' && (last.isNull() || startsARegex.contains(last))) {
                skipRegex();
                last = u'0';
                continue;
            }
            if (!c.isSpace())
                last = c;
            if (c == u'/' && (peek(1) == u'/' || peek(1) == u'*')) {
                skipSpace();
                continue;
            }
            ++at;
            // The three kinds of bracket share one count, so they are matched by number, not by
            // kind.
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if ((c == u')' || c == u']' || c == u'}') && --depth == 0)
                return;
        }
    }

    // A script value: up to the end of its statement (a line end where nothing continues it, a `;`, or the
    // object's closing brace), or a `,` in a list.
    QString expression(bool inList = false)
    {
        static const QString continuesAfter = u"+-*/%&|^!=<>?:,.("_s;
        static const QString continuesBefore = u"?:.+-*/%&|^=<>"_s;
        const qsizetype start = at;
        QChar last;
        int depth = 0;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u'"' || c == u'\'' || c == u'`') {
                skipString();
                last = c;
                continue;
            }
            if (c == u'/' && peek(1) != u'/' && peek(1) != u'*' && (last.isNull() || startsARegex.contains(last))) {
                skipRegex();
                last = u'0'; // a value: a line end after it ends the statement
                continue;
            }
            if (c == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n')
                    ++at;
                continue;
            }
            if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = s.indexOf(u"*/"_s, at + 2);
                at = end < 0 ? s.size() : end + 2;
                continue;
            }
            if (c == u'(' || c == u'[' || c == u'{') {
                ++depth;
            } else if (c == u')' || c == u']' || c == u'}') {
                // This bracket closes the object around the value and is left for body(): `{
                // width: 5 }` yields `5`.
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && (c == u';' || (inList && c == u','))) {
                break;
            } else if (depth == 0 && c == u'\n') {
                const qsizetype lineEnd = at;
                // Looks past the line end for an operator. For `a` followed by a line `? b : c`,
                // the `?` carries the statement on; for `1` followed by `y: 2`, neither side does
                // and the value is `1`.
                skipSpace();
                const QChar next = peek();
                const bool nextIsComment = next == u'/' && (peek(1) == u'/' || peek(1) == u'*');
                if ((!last.isNull() && continuesAfter.contains(last))
                    || (!next.isNull() && !nextIsComment && continuesBefore.contains(next)))
                    continue;
                // Back to the line end, so that comments after the statement stay out of its text.
                at = lineEnd;
                break;
            }
            if (!c.isSpace())
                last = c;
            ++at;
        }
        return s.mid(start, at - start).trimmed();
    }

    // What follows `name:`: an object, a list of objects, or a script value.
    QString value(QmlObject &object, const QString &name, QmlDeclarations &file)
    {
        // Returns the script text, or an empty string when the value was objects, which go to
        // `object.objects` instead.
        skipSpace();
        const qsizetype start = at;
        if (take(u'[')) {
            skipSpace();
            const QString first = path();
            skipSpace();
            // A capitalised name and a brace mark a list of objects. `[]` and `[Qt.Key_A]` fail
            // this test and are read again from the `[` as script.
            if (!first.isEmpty() && first.at(0).isUpper() && peek() == u'{') {
                at = start + 1;
                for (;;) {
                    skipSpace();
                    if (take(u']'))
                        return {};
                    if (take(u','))
                        continue;
                    QmlObject element;
                    element.line = lineAt(at);
                    element.type = path();
                    element.binding = name;
                    skipSpace();
                    if (element.type.isEmpty() || !take(u'{')) {
                        fail(u"a list of objects holds something else"_s);
                        return {};
                    }
                    if (!body(element, file))
                        return {};
                    object.objects.append(element);
                }
            }
            at = start;
        } else {
            const int line = lineAt(at);
            const QString type = path();
            // The brace must follow on the same line for this to be an object; `Math.max(a, b)`
            // also starts with a capital but has no brace, so it is read as script.
            skipLineSpace();
            if (!type.isEmpty() && type.at(0).isUpper() && take(u'{')) {
                QmlObject bound;
                bound.type = type;
                bound.binding = name;
                bound.line = line;
                if (body(bound, file))
                    object.objects.append(bound);
                return {};
            }
            at = start;
        }
        const QString text = expression();
        object.values.insert(name, text);
        return text;
    }

    // The statements of an object, after its opening brace, to its closing one.
    bool body(QmlObject &object, QmlDeclarations &file)
    {
        // Expects the opening brace to be taken already, and takes the closing one itself. The
        // keywords are tested before the general forms at the end, which would otherwise read them
        // as type or property names.
        static const QStringList modifiers{u"readonly"_s, u"required"_s, u"default"_s};
        for (;;) {
            skipSpace();
            if (atEnd()) {
                fail(u"an object is not closed"_s);
                return false;
            }
            if (take(u'}'))
                return true;
            if (take(u';'))
                continue;
            const int line = lineAt(at);
            QString word = path();
            if (word.isEmpty()) {
                fail(u"unexpected '"_s + peek() + u"'"_s);
                return false;
            }
            if (word == u"component"_s) {
                skipSpace();
                const QString name = identifier();
                skipSpace();
                take(u':');
                skipSpace();
                QmlObject component;
                component.line = line;
                component.type = path();
                skipSpace();
                if (name.isEmpty() || component.type.isEmpty() || !take(u'{')) {
                    fail(u"an inline component without a type"_s);
                    return false;
                }
                if (!body(component, file))
                    return false;
                // Stored for the whole file, however deep it was declared, and not among the
                // objects of the one around it.
                file.components.insert(name, component);
                continue;
            }
            QStringList given;
            while (modifiers.contains(word)) {
                given.append(word);
                skipSpace();
                word = identifier();
            }
            if (word == u"property"_s) {
                skipSpace();
                const QString type = path();
                if (take(u'<')) {
                    while (!atEnd() && peek() != u'>')
                        ++at;
                    take(u'>');
                }
                skipSpace();
                const QString name = identifier();
                skipLineSpace();
                if (take(u':')) {
                    const QString text = value(object, name, file);
                    // For `default property alias content: column.data` this keeps `column`, the
                    // id the children are passed to.
                    if (given.contains(u"default"_s) && type == u"alias"_s)
                        object.defaultAliasTarget = text.section(u'.', 0, 0);
                }
                continue;
            }
            if (!given.isEmpty()) { // `required modelData`
                skipLineSpace();
                continue;
            }
            if (word == u"signal"_s) {
                skipSpace();
                identifier();
                skipLineSpace();
                if (peek() == u'(')
                    skipBalanced();
                continue;
            }
            if (word == u"function"_s || word == u"enum"_s) {
                while (!atEnd() && peek() != u'{') {
                    // Parameters are skipped as one bracket, so a brace in a default value, as in
                    // `f(a = {})`, is not mistaken for the body.
                    if (peek() == u'(')
                        skipBalanced();
                    else
                        ++at;
                }
                skipBalanced();
                continue;
            }
            if (word == u"id"_s) {
                skipSpace();
                take(u':');
                skipSpace();
                object.id = identifier();
                continue;
            }
            skipLineSpace();
            QString binding;
            // `Behavior on x { … }`: the check on the third character keeps a longer word that
            // starts with `on` from matching. The property's name is read but not kept.
            if (peek() == u'o' && peek(1) == u'n' && !isIdentifierPart(peek(2))) {
                at += 2;
                skipSpace();
                path();
                skipSpace();
                binding = u"on"_s;
            }
            if (take(u'{')) {
                // An object, or a group of bindings (`font { … }`), which holds no objects of its own to place.
                QmlObject child;
                child.line = line;
                child.type = word.at(0).isUpper() ? word : QString();
                // `anchors { fill: parent }` becomes a child with no type and the binding
                // `anchors`, while `anchors.fill: parent` becomes a value named `anchors.fill` on
                // the object itself. A lookup has to consider both.
                child.binding = word.at(0).isUpper() ? binding : word;
                if (!body(child, file))
                    return false;
                object.objects.append(child);
                continue;
            }
            if (take(u':')) {
                value(object, word, file);
                continue;
            }
            fail(u"unexpected text after '"_s + word + u"'"_s);
            return false;
        }
    }

    // A reference, so the text must outlive the Reader.
    const QString &s;
    std::vector<qsizetype> newlines;
    qsizetype at = 0;
    QString error;
};

} // namespace

QmlDeclarations QmlDeclarations::read(const QString &text)
{
    return Reader(text).read();
}

QString unqualifiedType(const QString &type)
{
    // `T.Popup` gives `Popup`; a name without a dot comes back unchanged.
    return type.section(u'.', -1);
}

QmlFileSet::QmlFileSet(const QMap<QString, QString> &texts)
{
    for (auto text = texts.cbegin(); text != texts.cend(); ++text) {
        files.insert(text.key(), QmlDeclarations::read(text.value()));
        // The file's base name is its type name. When two folders hold the same one, the path
        // later in the map's order is found.
        pathOfType.insert(QFileInfo(text.key()).completeBaseName(), text.key());
    }
}

const QmlObject *QmlFileSet::declarationOf(const QString &type, const QString &file, QString &declaredIn) const
{
    const QString name = unqualifiedType(type);
    // An inline component of the asking file comes before a file of the same name; those of other
    // files are not searched.
    if (const auto here = files.constFind(file); here != files.cend()) {
        if (const auto inlineComponent = here->components.constFind(name); inlineComponent != here->components.cend()) {
            declaredIn = file;
            return &*inlineComponent;
        }
    }
    const QString other = pathOfType.value(name);
    // No file declares the type, as with Qt's own ones; `declaredIn` is left untouched.
    if (other.isEmpty())
        return nullptr;
    declaredIn = other;
    // The lookup cannot miss, since the constructor enters each path in both maps. The pointer is
    // into this set and lasts no longer than it.
    return &files.constFind(other)->root;
}

QMap<QString, QString> appQmlFiles()
{
    QMap<QString, QString> files;
    QDirIterator qml(u":/TuvoCortivane"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (qml.hasNext()) {
        QFile file(qml.next());
        // The keys are resource paths starting with `:/`. A file that cannot be opened is left out
        // without a message.
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), QString::fromUtf8(file.readAll()));
    }
    return files;
}

} // namespace quorvel::test
