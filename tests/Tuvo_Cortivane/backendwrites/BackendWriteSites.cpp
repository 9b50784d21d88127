/*
 * Scans C++ sources as plain text and maps each "file function verb" to the first line where that
 * function sends something to the backend. Each file is blanked into two copies of equal length,
 * one for finding structure and one for reading arguments, and cut into function bodies. A sweep
 * then goes through the bodies, follows builders through call chains and local names, and records
 * the verbs that write. If the target of a send is the function's own parameter, the sweep moves
 * on to the callers, so the site lands where the target was chosen.
 */
#include "BackendWriteSites.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace quorvel::test {
namespace {

// What a chain of calls starts from: a query, a bucket, the functions client.
enum class Builder { query, bucket, functions };

// `bodyOpen` is the position of the opening brace and `bodyClose` the one just past the closing
// brace. `params` keeps declaration order, so an index into it is also the index of the argument
// at a call.
struct Function
{
    QString name;
    qsizetype bodyOpen = 0;
    qsizetype bodyClose = 0;
    QStringList params;
};

// `code` and `text` have the same length and the same line breaks. A position found in `code` can
// therefore be used to cut from `text`, which the argument reader relies on.
struct Source
{
    QString relative;
    QString code;  // comments, preprocessor lines and the insides of literals blanked, positions kept
    QString text;  // comments blanked, literals kept
    QList<Function> functions;
    // Set if `text` mentions one of the project's paths or its URL name. Plain network calls count
    // as sends only in such a file.
    bool addressesTheProject = false;
};

// A call that sends: its verb, the argument that names what it sends to, and where it stands.
struct Send
{
    QString verb;
    QString target;
    qsizetype at = 0;
};

// A null QChar gives false, so the start of a file counts as having no identifier before it.
bool identifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Blanks comments and preprocessor lines everywhere, and the insides of string and character literals in `code`.
void blank(const QString &raw, QString &code, QString &text)
{
    code = raw;
    text = raw;
    const qsizetype n = raw.size();
    auto wipe = [&](QString &s, qsizetype from, qsizetype to) {
        // Newlines survive, or the line numbers counted later would shift. The test against `n` is
        // needed because an escape at the very end of the input can push `to` past it.
        for (qsizetype k = from; k < to && k < n; ++k)
            if (s[k] != u'\n')
                s[k] = u' ';
    };
    bool lineStart = true;
    for (qsizetype i = 0; i < n;) {
        const QChar c = raw[i];
        if (lineStart && c == u'#') {
            qsizetype end = i;
            // A newline after a backslash doesn't end the directive, so a macro spread over
            // several lines is wiped whole. At the first step `raw[end]` is the `#`, so `raw[end -
            // 1]` isn't read there.
            while (end < n && !(raw[end] == u'\n' && raw[end - 1] != u'\\'))
                ++end;
            wipe(code, i, end);
            wipe(text, i, end);
            i = end;
            continue;
        }
        if (c == u'\n')
            lineStart = true;
        else if (!c.isSpace())
            lineStart = false;
        if (c == u'/' && i + 1 < n && raw[i + 1] == u'/') {
            const qsizetype end = raw.indexOf(u'\n', i) < 0 ? n : raw.indexOf(u'\n', i);
            wipe(code, i, end);
            wipe(text, i, end);
            i = end;
        } else if (c == u'/' && i + 1 < n && raw[i + 1] == u'*') {
            const qsizetype close = raw.indexOf(u"*/"_s, i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            wipe(code, i, end);
            wipe(text, i, end);
            i = end;
        } else if (c == u'R' && i + 1 < n && raw[i + 1] == u'"' && (i == 0 || !identifierChar(raw[i - 1]) || raw[i - 1] == u'u' || raw[i - 1] == u'8')) {
            // The delimiter between the quote and the parenthesis is part of what closes the
            // literal: R"x(…)x" ends at `)x"`, and a `)"` inside it does not count. Only `code` is
            // wiped, between the two quotes, so brackets in a pattern can't upset the matching.
            const qsizetype open = raw.indexOf(u'(', i);
            const QString closing = u')' + raw.mid(i + 2, open - i - 2) + u'"';
            const qsizetype close = raw.indexOf(closing, open);
            const qsizetype end = close < 0 ? n : close + closing.size();
            wipe(code, i + 2, end - 1);
            i = end;
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && raw[i - 1].isDigit()))) {
            // An apostrophe after a digit doesn't get here, so the separator in 1'000 opens no
            // literal. A backslash skips two characters, which keeps an escaped quote from ending
            // the literal; a newline ends it in any case.
            qsizetype end = i + 1;
            while (end < n && raw[end] != c && raw[end] != u'\n')
                end += raw[end] == u'\\' ? 2 : 1;
            wipe(code, i + 1, end);
            i = end + 1;
        } else {
            ++i;
        }
    }
}

// The position just past the bracket that closes the one at `open`.
qsizetype closing(const QString &code, qsizetype open)
{
    const QChar opening = code[open];
    const QChar closer = opening == u'(' ? u')' : opening == u'{' ? u'}' : u']';
    // Counts only the bracket kind found at `open`, and expects the blanked code, where literals
    // hold no brackets.
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == opening)
            ++depth;
        else if (code[i] == closer && --depth == 0)
            return i + 1;
    }
    // Unbalanced input yields the end of the code, so callers get a valid position rather than -1.
    return code.size();
}

// The arguments between the parentheses at `open`, split at their top-level commas.
QStringList arguments(const QString &code, const QString &text, qsizetype open)
{
    QStringList args;
    const qsizetype end = closing(code, open) - 1;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < end; ++i) {
        const QChar c = code[i];
        // Angle brackets count too: `f(QHash<A, B>(), c)` splits into two arguments, not three.
        // The `>` of an arrow is left out, as it closes nothing.
        if (c == u'(' || c == u'{' || c == u'[' || c == u'<')
            ++depth;
        else if ((c == u')' || c == u'}' || c == u']' || (c == u'>' && code[i - 1] != u'-')) && depth > 0)
            --depth;
        else if (c == u',' && depth == 0) {
            // Commas are found in `code`, but the piece is cut from `text`, so a table name in a
            // string literal comes back readable.
            args.append(text.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    const QString last = text.mid(start, end - start).trimmed();
    // Empty parentheses give an empty list, not a list with one empty string. The test for an
    // argument-less `functions()` depends on it.
    if (!last.isEmpty() || !args.isEmpty())
        args.append(last);
    return args;
}

// Cuts the default value, then takes the last word: "const QString &table = {}" gives "table", and
// "const char *names[]" gives "names".
QString parameterName(QString declaration)
{
    const qsizetype defaulted = declaration.indexOf(u'=');
    if (defaulted >= 0)
        declaration.truncate(defaulted);
    static const QRegularExpression lastName(uR"((\w+)\s*(?:\[\s*\])?\s*$)"_s);
    return lastName.match(declaration).captured(1);
}

// Words that can stand before "(…) {" without naming a function. They matter outside functions:
// the body of a lambda at namespace level is only a block, so an `if (x) {` inside it reaches the
// name test.
const QSet<QString> &notFunctions()
{
    static const QSet<QString> words{u"if"_s, u"for"_s, u"while"_s, u"switch"_s, u"catch"_s, u"return"_s, u"sizeof"_s,
                                     u"decltype"_s, u"alignof"_s, u"static_assert"_s, u"co_return"_s, u"co_await"_s};
    return words;
}

// The function bodies at namespace or class level, named as they are defined ("Class::name" inside a class).
QList<Function> functionsOf(const QString &code, const QString &text)
{
    enum class Kind { space, type, function, block };
    struct Open
    {
        Kind kind;
        QString name;
        qsizetype at;
        QStringList params;
    };
    static const QRegularExpression typeHead(uR"(\b(?:class|struct|union)\s+(?:\w+\s+)*?(\w+)\s*(?:final\s*)?(?::[^{]*)?$)"_s);
    static const QRegularExpression named(uR"(([A-Za-z_~][\w:~]*(?:operator\s*\S+?)?)\s*$)"_s);
    QList<Function> found;
    QList<Open> stack;
    // Start of the text that heads the next brace. It moves past each `;`, `{` and `}`, so the
    // head holds just what leads up to this brace.
    qsizetype boundary = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';') {
            boundary = i + 1;
        } else if (c == u'{') {
            // Inside a function each further brace is a plain block. Lambdas and local types thus
            // belong to the function around them, and the bodies found never nest.
            const bool inFunction = std::any_of(stack.cbegin(), stack.cend(), [](const Open &o) { return o.kind == Kind::function; });
            const QString head = code.mid(boundary, i - boundary).simplified();
            Open open{Kind::block, {}, i, {}};
            if (!inFunction) {
                const qsizetype paren = head.indexOf(u'(');
                const qsizetype assign = head.indexOf(u'=');
                if (head.contains(QRegularExpression(u"\\bnamespace\\b"_s)) || head.startsWith(u"extern"_s)) {
                    open.kind = Kind::space;
                } else if (head.contains(QRegularExpression(u"\\benum\\b"_s))) {
                    // Tested before the types, because "enum class Kind" would also match as a
                    // class named Kind.
                    open.kind = Kind::block;
                } else if (const QRegularExpressionMatch type = typeHead.match(head); type.hasMatch() && (paren < 0 || paren > type.capturedStart())) {
                    open.kind = Kind::type;
                    open.name = type.captured(1);
                } else if (paren > 0 && (assign < 0 || assign > paren || head.startsWith(u"operator"_s) || head.contains(u"operator="_s))) {
                    // The name ends at the first parenthesis, so "Foo::Foo(int a) : m_a(a)" gives
                    // "Foo::Foo" and the member initialisers play no part. An `=` before that
                    // parenthesis marks an initialiser, with operators exempted.
                    const QString name = named.match(head.left(paren)).captured(1);
                    if (!name.isEmpty() && !notFunctions().contains(name)) {
                        open.kind = Kind::function;
                        QString qualified = name;
                        // An unqualified name takes the innermost enclosing type. In namespaces
                        // alone it stays bare, and the caller search later reads a name without
                        // "::" as a free function.
                        if (!name.contains(u"::"_s))
                            for (auto o = stack.crbegin(); o != stack.crend(); ++o)
                                if (o->kind == Kind::type) {
                                    qualified = o->name + u"::"_s + name;
                                    break;
                                }
                        open.name = qualified;
                        // The parameters, read from the source at the head's first parenthesis.
                        const qsizetype headStart = code.indexOf(QRegularExpression(u"\\S"_s), boundary);
                        // Scans the source again because `head` was simplified and its positions
                        // no longer fit. Parentheses inside a template's angle brackets are passed
                        // over.
                        qsizetype p = headStart;
                        for (int depth = 0; p < i; ++p) {
                            if (code[p] == u'<')
                                ++depth;
                            else if (code[p] == u'>' && depth > 0)
                                --depth;
                            else if (code[p] == u'(' && depth == 0)
                                break;
                        }
                        if (p < i)
                            for (const QString &arg : arguments(code, text, p))
                                open.params.append(parameterName(arg));
                    }
                }
            }
            // Pushed whatever its kind, so that each closing brace pops its own opener.
            stack.append(open);
            boundary = i + 1;
        } else if (c == u'}') {
            if (!stack.isEmpty()) {
                const Open open = stack.takeLast();
                // A function is added when its brace closes, so one left open at the end of the
                // file is not listed.
                if (open.kind == Kind::function)
                    found.append({open.name, open.at, i + 1, open.params});
            }
            boundary = i + 1;
        }
    }
    return found;
}

// Both bounds are strict and the head lies outside them, so a declaration, or a definition's own
// name and parameters, gives null. The pointer leads into `source.functions` and lasts only as
// long as that list is unchanged.
const Function *enclosing(const Source &source, qsizetype at)
{
    for (const Function &f : source.functions)
        if (f.bodyOpen < at && at < f.bodyClose)
            return &f;
    return nullptr;
}

// The nearest character that isn't white space, or a null QChar at the start of the code.
QChar before(const QString &code, qsizetype at)
{
    qsizetype i = at - 1;
    while (i >= 0 && code[i].isSpace())
        --i;
    return i < 0 ? QChar() : code[i];
}

// "co_await name(", "return name(": a call, where "Type name(" declares.
bool afterAKeyword(const QString &code, qsizetype nameAt)
{
    qsizetype end = nameAt;
    while (end > 0 && code[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && identifierChar(code[start - 1]))
        --start;
    const QString word = code.mid(start, end - start);
    return word == u"co_await" || word == u"return" || word == u"co_return" || word == u"throw";
}

// A member call: "x.name(" or "x->name(".
bool memberCall(const QString &code, qsizetype nameAt)
{
    const QChar b = before(code, nameAt);
    return b == u'.' || b == u'>';
}

// The receiver's last name before ".name(" (for "m_network->post(" that is "m_network").
QString receiverOf(const QString &code, qsizetype nameAt)
{
    // A receiver that is itself a call, as in "network()->post(", gives an empty string, since a
    // parenthesis stands where the name would end.
    qsizetype i = nameAt - 1;
    while (i >= 0 && (code[i].isSpace() || code[i] == u'.' || code[i] == u'>' || code[i] == u'-'))
        --i;
    const qsizetype end = i + 1;
    while (i >= 0 && identifierChar(code[i]))
        --i;
    return code.mid(i + 1, end - i - 1);
}

// The three lists run in parallel: entry k of each belongs to the k-th call of the chain.
struct Chain
{
    QStringList methods;
    QList<qsizetype> at;
    QList<QStringList> args;
    qsizetype end = 0;
};

// The calls chained after the one whose parentheses open at `open`: ".a(…).b(…)".
Chain chainAfter(const Source &source, qsizetype open)
{
    const QString &code = source.code;
    Chain chain;
    qsizetype i = closing(code, open);
    // `\G` ties the match to the given position, so only a call that follows directly, across line
    // breaks at most, continues the chain. After "from(t)", the text ".update(x).eq(a, b);" gives
    // update and eq, and the semicolon ends it.
    static const QRegularExpression link(uR"(\G\s*(?:\.|->)\s*(\w+)\s*\()"_s);
    for (;;) {
        const QRegularExpressionMatch next = link.match(code, i);
        if (!next.hasMatch())
            break;
        const qsizetype paren = next.capturedEnd() - 1;
        chain.methods.append(next.captured(1));
        chain.at.append(next.capturedStart(1));
        chain.args.append(arguments(code, source.text, paren));
        i = closing(code, paren);
    }
    chain.end = i;
    return chain;
}

// Empty for whatever isn't a write on that builder, such as a filter or `execute`. Each bucket
// method starting with "upload" counts as the one verb "upload", so its variants share a site.
QString verbOn(Builder builder, const QString &method)
{
    switch (builder) {
    case Builder::query:
        if (method == u"update" || method == u"upsert" || method == u"remove")
            return method;
        break;
    case Builder::bucket:
        if (method.startsWith(u"upload"_s))
            return u"upload"_s;
        if (method == u"remove")
            return method;
        break;
    case Builder::functions:
        if (method == u"invoke")
            return u"function"_s;
        break;
    }
    return {};
}

// Peels wrappers until none is left: "QString(std::move(table))" becomes "table". Only the bare
// name can be matched with a parameter.
QString bareTarget(QString argument)
{
    static const QRegularExpression moved(uR"(^(?:std::move|QString)\s*\((.*)\)$)"_s);
    argument = argument.trimmed();
    for (QRegularExpressionMatch m = moved.match(argument); m.hasMatch(); m = moved.match(argument))
        argument = m.captured(1).trimmed();
    return argument;
}

// A name that holds a query, a bucket or the functions client in one function, and what it was made for.
struct Held
{
    Builder builder;
    QString target;  // the table, bucket or function; empty when it came in as a parameter
    bool parameter = false;
};

// Holds the sources and the results while the bodies are walked. The sources must not change after
// construction, because the walk keeps references and pointers into them and tells files apart by
// address.
class Sweep
{
public:
    explicit Sweep(QList<Source> sources)
        : m_sources(std::move(sources))
    {
        // Runs over all the files before any body is walked, since a body may call a helper that
        // is declared in a later file.
        findHelpers();
    }

    QMap<QString, int> sites()
    {
        for (const Source &source : std::as_const(m_sources))
            for (const Function &function : source.functions)
                sendsIn(source, function);
        return m_sites;
    }

private:
    // Functions that hand back a builder: `PostgrestQuery tasks() const`, `StorageBucket bucket() const`.
    void findHelpers()
    {
        static const QRegularExpression helper(
            uR"(\b(PostgrestQuery|StorageBucket|FunctionsClient)\s*(?:&|\*)?\s*(?:\w+::)*(\w+)\s*\()"_s);
        for (const Source &source : std::as_const(m_sources))
            for (auto m = helper.globalMatch(source.code); m.hasNext();) {
                const QRegularExpressionMatch found = m.next();
                const QString type = found.captured(1);
                // Inside a body the same text declares a local, as in "PostgrestQuery query(…)",
                // so only matches outside bodies count as helpers.
                if (enclosing(source, found.capturedStart()))
                    continue;
                // Keyed by the bare name without its class. If two helpers share a name, the later
                // one replaces the earlier.
                m_helpers.insert(found.captured(2), type == u"PostgrestQuery" ? Builder::query
                                                    : type == u"StorageBucket" ? Builder::bucket
                                                                               : Builder::functions);
            }
    }

    // Decides who owns a send. Take `save(const QString &table)` calling
    // `client().from(table).update(x)`, and `rename` calling `save(u"notes"_s)`: "table" is
    // parameter 0 of `save`, so the search goes to its callers, and as the literal is no parameter
    // of `rename`, the site is recorded there. The depth limit ends long forwarding chains, and
    // the send is then recorded where the search stands.
    void record(const Source &source, const Function &function, const QString &verb, const QString &target, qsizetype at, int depth)
    {
        const qsizetype forwarded = function.params.indexOf(bareTarget(target));
        if (forwarded >= 0 && !target.isEmpty() && depth < 6) {
            // A helper: what it sends to is its caller's choice.
            const QString name = function.name.section(u"::"_s, -1);
            const QString key = source.relative + u' ' + function.name + u' ' + verb;
            // Each function and verb is traced once, which also stops helpers that forward to each
            // other from recursing endlessly.
            if (m_traced.contains(key))
                return;
            m_traced.insert(key);
            const int callers = tracedCallers(source, function, name, verb, forwarded, depth);
            // With no caller found the code goes on and records the helper itself, so the send
            // isn't lost.
            if (callers > 0)
                return;
        }
        const QString key = source.relative + u' ' + function.name + u' ' + verb;
        const int line = int(source.code.left(at).count(u'\n') + 1);
        // The target isn't in the key: two updates in one function make one site, and the lower
        // line stays.
        if (!m_sites.contains(key) || m_sites.value(key) > line)
            m_sites.insert(key, line);
    }

    int tracedCallers(const Source &home, const Function &helper, const QString &name, const QString &verb, qsizetype index, int depth)
    {
        // "name(…)" or "name<T>(…)".
        const QRegularExpression call(u"\\b"_s + QRegularExpression::escape(name) + u"\\s*(?:<[^;(){}]*>)?\\s*\\("_s);
        // A free function is called bare from anywhere; a member bare only from its own class's files.
        const bool free = !helper.name.contains(u"::"_s);
        // Header and source of a class share the path up to the first dot: "a/Foo.h" and
        // "a/Foo.cpp" both give "a/Foo".
        const QString stem = home.relative.section(u'.', 0, 0);
        int found = 0;
        for (const Source &source : std::as_const(m_sources)) {
            const bool sameClass = free || source.relative.section(u'.', 0, 0) == stem;
            for (auto m = call.globalMatch(source.code); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                const Function *caller = enclosing(source, match.capturedStart());
                // Skips declarations, which lie in no body, and the helper's calls to itself.
                // Position and file are compared together, as bodies in two files can open at the
                // same offset.
                if (!caller || (caller->bodyOpen == helper.bodyOpen && &source == &home))
                    continue;
                if (!memberCall(source.code, match.capturedStart()) && !sameClass)
                    continue;
                if (source.code.mid(match.capturedStart() - 2, 2) == u"::" && !sameClass)
                    continue;
                const QStringList args = arguments(source.code, source.text, match.capturedEnd() - 1);
                // A call with too few arguments names no target to follow, so it isn't counted as
                // a caller.
                if (args.size() <= index)
                    continue;
                ++found;
                // The position passed on is that of the call, so the line reported is the
                // caller's, not the helper's.
                record(source, *caller, verb, args.at(index), match.capturedStart(), depth + 1);
            }
        }
        return found;
    }

    // The sends of one function body.
    void sendsIn(const Source &source, const Function &function)
    {
        // Works in three steps: calls that start a builder or send by themselves, then names
        // declared with a builder type, then the uses of each name that holds a builder. The last
        // step needs the names gathered by the first two.
        const QString &code = source.code;
        const QString body = code.mid(function.bodyOpen, function.bodyClose - function.bodyOpen);
        QHash<QString, Held> held;
        // Parameters that are builders: the caller chose their target.
        static const QRegularExpression typed(uR"(\b(PostgrestQuery|StorageBucket|FunctionsClient)\b\s*(?:const\s*)?&{0,2}\s*(\w+)\s*([=({;,)]))"_s);
        auto builderOf = [](const QString &type) {
            return type == u"PostgrestQuery" ? Builder::query : type == u"StorageBucket" ? Builder::bucket : Builder::functions;
        };
        static const QRegularExpression sourceCall(uR"(\b(\w+)\s*\()"_s);
        for (auto m = sourceCall.globalMatch(code, function.bodyOpen); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            // The match runs on to the end of the file, so the walk has to stop by itself at the
            // closing brace.
            if (match.capturedStart() >= function.bodyClose)
                break;
            const QString name = match.captured(1);
            const qsizetype nameAt = match.capturedStart(1);
            const qsizetype open = match.capturedEnd() - 1;
            const bool member = memberCall(code, nameAt);
            std::optional<Builder> builder;
            QString target;
            if (member && name == u"from") {
                builder = Builder::query;
                target = arguments(code, source.text, open).value(0);
            } else if (member && name == u"rpc") {
                // Recorded at once, without looking at what is chained to it: an `rpc` counts as a
                // send on its own.
                record(source, function, u"rpc"_s, arguments(code, source.text, open).value(0), nameAt, 0);
                continue;
            } else if (member && name == u"storage") {
                builder = Builder::bucket;
                target = arguments(code, source.text, open).value(0);
            } else if (member && name == u"functions" && arguments(code, source.text, open).isEmpty()) {
                // No target yet, because the function's name comes later as the argument of
                // `invoke`.
                builder = Builder::functions;
            } else if (m_helpers.contains(name) && (member || !identifierChar(before(code, nameAt)) || afterAKeyword(code, nameAt))) {
                // The condition above tells a call from a declaration: in "PostgrestQuery tasks("
                // a type name stands before the helper, while in "co_await tasks(" it is a
                // keyword.
                builder = m_helpers.value(name);
                // With its parentheses this can't equal a parameter name, so the send is recorded
                // in this function and not traced to its callers.
                target = name + u"()"_s;
            } else if (member && (name == u"sendPlainAsSession" || name == u"streamAsSession")) {
                handBuilt(source, function, arguments(code, source.text, open), nameAt);
                continue;
            } else if (member && name == u"perform" && code.mid(std::max<qsizetype>(0, nameAt - 40), 40).contains(u"client"_s, Qt::CaseInsensitive)) {
                // A request built by hand and sent through the client: its method and path are the request's.
                record(source, function, u"send"_s, arguments(code, source.text, open).value(0), nameAt, 0);
                continue;
            } else if (!member && name == u"sendPlainRequest" && source.addressesTheProject) {
                handBuilt(source, function, arguments(code, source.text, open), nameAt);
                continue;
            } else if (member && source.addressesTheProject && receiverOf(code, nameAt).contains(u"network"_s, Qt::CaseInsensitive)
                       && (name == u"post" || name == u"put" || name == u"sendCustomRequest" || name == u"deleteResource")) {
                // The first argument is the request. If it came in as a parameter, the site moves
                // to the callers that built it.
                record(source, function, name == u"post" ? u"post"_s : name == u"put" ? u"put"_s : u"send"_s,
                       arguments(code, source.text, open).value(0), nameAt, 0);
                continue;
            }
            if (!builder)
                continue;
            const Chain chain = chainAfter(source, open);
            walk(source, function, *builder, target, chain, 0);
            // `auto query = client().from(…)…;` (no co_await, no execute): the name holds the builder.
            const qsizetype statement = std::max({code.lastIndexOf(u';', nameAt), code.lastIndexOf(u'{', nameAt), code.lastIndexOf(u'}', nameAt)});
            const QString head = code.mid(statement + 1, nameAt - statement - 1);
            static const QRegularExpression autoHead(uR"(\bauto\s*&{0,2}\s*(\w+)\s*[={])"_s);
            const QRegularExpressionMatch declared = autoHead.match(head);
            const bool sent = head.contains(u"co_await"_s) || std::any_of(chain.methods.cbegin(), chain.methods.cend(),
                                                                            [](const QString &m) { return m.startsWith(u"execute"_s); });
            // "auto rows = co_await …" holds a result rather than a builder, and so does a chain
            // that ends in an execute call, so such names aren't followed.
            if (declared.hasMatch() && !sent)
                held.insert(declared.captured(1), {*builder, target, false});
        }
        // Starts after the last closing brace before the body, so that the function's own
        // parameter list is covered too.
        for (auto m = typed.globalMatch(code, std::max<qsizetype>(0, code.lastIndexOf(u'}', function.bodyOpen))); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            if (match.capturedStart() >= function.bodyClose)
                break;
            const QString name = match.captured(2);
            const bool parameter = match.capturedStart() < function.bodyOpen && function.params.contains(name);
            // A name already held keeps its first entry.
            if (!held.contains(name)) {
                QString target;
                if (!parameter) {
                    // The target of its initialiser, as the builder walk above read it.
                    const qsizetype end = code.indexOf(u';', match.capturedEnd());
                    static const QRegularExpression firstSource(uR"((?:\.|->)\s*(from|storage)\s*\()"_s);
                    const QRegularExpressionMatch init = firstSource.match(code.mid(match.capturedEnd() - 1, end - match.capturedEnd() + 1));
                    // The slice began one character before the end of the outer match, so that
                    // same offset is added back to get the position of the parenthesis in `code`.
                    if (init.hasMatch())
                        target = arguments(code, source.text, match.capturedEnd() - 1 + init.capturedEnd() - 1).value(0);
                    else
                        target = name;
                }
                // A builder parameter is its own target. `record` then finds that name among the
                // parameters and follows it to the callers, as it does for a table name.
                held.insert(name, {builderOf(match.captured(1)), parameter ? name : target, parameter});
            }
        }
        for (auto h = held.cbegin(); h != held.cend(); ++h) {
            const QRegularExpression use(u"\\b"_s + h.key() + u"\\s*(?:\\.|->)\\s*(\\w+)\\s*\\("_s);
            for (auto m = use.globalMatch(body); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                // Matches are relative to `body`, so `bodyOpen` turns them into positions in the
                // file.
                const qsizetype open = function.bodyOpen + match.capturedEnd() - 1;
                Chain chain = chainAfter(source, open);
                // `chainAfter` begins behind the first call, so that call is put in front by hand.
                // Without it "query.update(x).eq(a, b)" would show only `eq`, and the write would
                // be missed. All three lists get the entry, to stay parallel.
                chain.methods.prepend(match.captured(1));
                chain.at.prepend(function.bodyOpen + match.capturedStart(1));
                chain.args.prepend(arguments(code, source.text, open));
                walk(source, function, h->builder, h->target, chain, 0);
            }
        }
        Q_UNUSED(body)
    }

    void walk(const Source &source, const Function &function, Builder builder, const QString &target, const Chain &chain, int depth)
    {
        for (qsizetype k = 0; k < chain.methods.size(); ++k) {
            const QString verb = verbOn(builder, chain.methods.at(k));
            if (verb.isEmpty())
                continue;
            // A function's name is the argument of invoke(); a table's or bucket's that of from() or storage().
            record(source, function, verb, builder == Builder::functions ? chain.args.at(k).value(0) : target, chain.at.at(k), depth);
        }
    }

    // A request built by hand: (network, clock, address, method, …). A GET reads.
    void handBuilt(const Source &source, const Function &function, const QStringList &args, qsizetype at)
    {
        // `value` gives an empty string if there are fewer arguments, and the verb then becomes
        // "send".
        const QString method = args.value(3);
        // The pattern itself contains `)"`, which would end a raw string without a delimiter,
        // hence the `x`.
        static const QRegularExpression literal(uR"x("(\w+)")x"_s);
        const QRegularExpressionMatch word = literal.match(method);
        // A literal "POST" gives "post"; a method held in a variable can't be read here and gives
        // "send", so it is still reported.
        const QString verb = word.hasMatch() ? word.captured(1).toLower() : u"send"_s;
        if (verb == u"get")
            return;
        record(source, function, verb, args.value(2), at, 0);
    }

    QList<Source> m_sources;
    QHash<QString, Builder> m_helpers;
    QMap<QString, int> m_sites;
    // Functions already followed to their callers, under the same kind of key as the sites.
    QSet<QString> m_traced;
};

Source read(const QString &root, const QString &relative)
{
    Source source;
    source.relative = relative;
    QFile file(root + u'/' + relative);
    // A file that can't be opened stays in the list with no code, and so adds no sites.
    if (!file.open(QIODevice::ReadOnly))
        return source;
    // Blanking has to come first: the function finder counts braces and would trip over those in
    // comments and literals.
    blank(QString::fromUtf8(file.readAll()), source.code, source.text);
    source.functions = functionsOf(source.code, source.text);
    // Searched in `text`, where literals are kept and comments are gone, so a path mentioned only
    // in a comment doesn't count.
    for (const char16_t *mark : {u"/functions/v1/", u"/rest/v1/", u"/storage/v1/", u"projectURL", u"projectUrl"})
        source.addressesTheProject = source.addressesTheProject || source.text.contains(QStringView(mark));
    return source;
}

} // namespace

QMap<QString, int> backendWriteSites(const QString &sourceRoot, const QStringList &files)
{
    QList<Source> sources;
    for (const QString &relative : files)
        sources.append(read(sourceRoot, relative));
    return Sweep(std::move(sources)).sites();
}

QMap<QString, int> backendWriteSites(const QString &sourceRoot)
{
    QStringList files;
    for (const QString &top : {u"QuorvelCore"_s, u"QuorvelImport"_s, u"Platform"_s, u"Tuvo_Cortivane"_s}) {
        QDirIterator found(sourceRoot + u'/' + top, {u"*.cpp"_s, u"*.h"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext()) {
            // Drops the root and the slash after it, as the site keys begin with the path relative
            // to the root.
            const QString relative = found.next().mid(sourceRoot.size() + 1);
            // The client itself: its entry points are what the sites call.
            if (!relative.startsWith(u"Platform/backend/"_s))
                files.append(relative);
        }
    }
    // The directory walk has no fixed order, while helpers of the same name replace each other in
    // file order. Sorting makes the result repeatable.
    files.sort();
    return backendWriteSites(sourceRoot, files);
}

} // namespace quorvel::test
