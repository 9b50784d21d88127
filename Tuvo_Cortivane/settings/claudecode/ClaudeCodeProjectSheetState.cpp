/*
 * Holds a working copy of one project while it is edited and reports the outcome through two
 * callbacks. The setters change only that copy and announce it, which makes the page check
 * canCommit and branchError again. Aliases stay as raw text until commit, so that half-typed
 * commas survive, and only then become a list.
 */
#include "ClaudeCodeProjectSheetState.h"

#include "claudecode/ClaudeRunPlan.h"
#include "support/TextRules.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace quorvel {

// The alias text is built from m_project, not from the parameter, which has been moved from by
// then; this relies on m_project being declared before m_aliasText.
ClaudeCodeProjectSheetState::ClaudeCodeProjectSheetState(CCProject project, bool isNew, Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_project(std::move(project))
    , m_isNew(isNew)
    , m_callbacks(std::move(callbacks))
    , m_aliasText(m_project.aliases.join(u", "_s))
{
}

// For "/work/Widgets" the name is "Widgets" and the only alias "widgets". The branch stays "main"
// when the origin's HEAD file can't be opened or yields no name.
CCProject ClaudeCodeProjectSheetState::fromRepositoryFolder(const QString &path)
{
    CCProject project;
    project.id = QUuid::createUuid();
    project.name = QFileInfo(path).fileName();
    project.aliases = {project.name.toLower()};
    project.repoPath = path;
    project.defaultBranch = u"main"_s;
    QFile head(path + u"/.git/refs/remotes/origin/HEAD"_s);
    if (head.open(QIODevice::ReadOnly)) {
        // Git writes a line such as "ref: refs/remotes/origin/main" here; the last piece is "main"
        // plus a newline, which the trim removes.
        const QString branch = trimmedWhitespaceAndNewlines(QString::fromUtf8(head.readAll()).split(u'/').last());
        if (!branch.isEmpty())
            project.defaultBranch = branch;
    }
    return project;
}

bool ClaudeCodeProjectSheetState::isValidBranchName(const QString &name)
{
    return ClaudeRunPolicy::branchAllowed(name);
}

QStringList ClaudeCodeProjectSheetState::aliasesFrom(const QString &text)
{
    QStringList aliases;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString alias = trimmedSpacesAndTabs(piece);
        if (!alias.isEmpty())
            aliases.append(alias);
    }
    return aliases;
}

void ClaudeCodeProjectSheetState::setName(const QString &name)
{
    if (name == m_project.name)
        return;
    m_project.name = name;
    Q_EMIT changed();
}

void ClaudeCodeProjectSheetState::setAliasText(const QString &text)
{
    if (text == m_aliasText)
        return;
    m_aliasText = text;
    Q_EMIT changed();
}

void ClaudeCodeProjectSheetState::setDefaultBranch(const QString &branch)
{
    if (branch == m_project.defaultBranch)
        return;
    m_project.defaultBranch = branch;
    Q_EMIT changed();
}

QString ClaudeCodeProjectSheetState::confirmTitle() const
{
    return m_isNew ? u"Add"_s : u"Save"_s;
}

// The name is judged after trimming, so one of spaces alone is refused, while the branch is judged
// exactly as typed.
bool ClaudeCodeProjectSheetState::canCommit() const
{
    return !trimmedSpacesAndTabs(m_project.name).isEmpty() && isValidBranchName(m_project.defaultBranch);
}

QString ClaudeCodeProjectSheetState::branchError() const
{
    return isValidBranchName(m_project.defaultBranch) ? QString() : u"That isn't a branch name git accepts."_s;
}

void ClaudeCodeProjectSheetState::commit()
{
    if (!canCommit())
        return;
    // The cleaned values go into a copy, which leaves the form's own fields as the user typed
    // them.
    CCProject project = m_project;
    project.aliases = aliasesFrom(m_aliasText);
    project.name = trimmedSpacesAndTabs(project.name);
    if (m_callbacks.onDone)
        m_callbacks.onDone(project);
}

void ClaudeCodeProjectSheetState::cancel()
{
    if (m_callbacks.onDone)
        m_callbacks.onDone(std::nullopt);
}

// Does nothing for a new project, which has not been stored yet.
void ClaudeCodeProjectSheetState::remove()
{
    if (!m_isNew && m_callbacks.onDelete)
        m_callbacks.onDelete();
}

} // namespace quorvel
