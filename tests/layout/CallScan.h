#pragma once

#include "LayoutCheck.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

// What the checks of calls share (WaitingCalls.h, TestSleeps.h): the source files of a tree, the code of a
// line and the allow-list of calls that stay, with the reason for each.
namespace quorvel::layout {

// The .h and .cpp files under `root`, as paths relative to it, sorted.
QStringList sourceFiles(const QString &root);

// One line of an allow-list of calls: "<file> | <what is called> | <why>" ("#" lines are comments). Each is
// allowed in that file; one no longer used is a problem too, so a list only shrinks.
struct AllowedCall
{
    QString file;
    QString what;
    int line = 0;
    bool used = false;
};

// Reads the list at `path`; a line not in the form is a problem that names the form, with `why` as its last
// field ("why it does not wait here") and `where` as its first ("<file>", "<file>:<function>").
QList<AllowedCall> readAllowedCalls(const QString &path, const QString &why, QList<Problem> &problems,
                                    const QString &where = QStringLiteral("<file>"));

// Marks the allowance of `what` in `file` used; false when there is none.
bool useAllowance(QList<AllowedCall> &allowed, const QString &file, const QString &what);

// A problem for every allowance no call used.
void reportUnusedAllowances(const QList<AllowedCall> &allowed, const QString &path, QList<Problem> &problems);

// What a source line holds of code: a whole-line comment holds none, a trailing one is cut.
QString codeOf(const QString &line);

} // namespace quorvel::layout
