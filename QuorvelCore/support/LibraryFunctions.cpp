/*
 * Opens shared libraries at run time and looks functions up in them in the order given. Nothing is
 * thrown: a failed open or the names not found are stored, and problem() turns them into text once
 * the lookups are done.
 */
#include "support/LibraryFunctions.h"

namespace quorvel {

LibraryFunctions::LibraryFunctions(std::initializer_list<std::pair<QString, int>> libraries)
{
    for (const auto &[name, version] : libraries)
        if (!open(std::make_unique<QLibrary>(name, version)))
            return;
}

LibraryFunctions::LibraryFunctions(const QString &filePath)
{
    open(std::make_unique<QLibrary>(filePath));
}

bool LibraryFunctions::open(std::unique_ptr<QLibrary> library)
{
    if (!library->load()) {
        m_openProblem = library->errorString();
        // One failed open also drops the libraries opened before it, so each later find() returns
        // null.
        m_libraries.clear();
        return false;
    }
    m_libraries.push_back(std::move(library));
    return true;
}

QFunctionPointer LibraryFunctions::find(const char *name)
{
    for (const std::unique_ptr<QLibrary> &library : m_libraries)
        if (const QFunctionPointer function = library->resolve(name))
            return function;
    // After a failed open each lookup fails, and the open error already explains why.
    if (m_openProblem.isEmpty())
        m_missing.append(QString::fromLatin1(name));
    return nullptr;
}

QString LibraryFunctions::problem() const
{
    if (!m_openProblem.isEmpty())
        return m_openProblem;
    if (m_missing.isEmpty())
        return {};
    const QString where = m_libraries.empty() ? QStringLiteral("no library") : m_libraries.front()->fileName();
    return QStringLiteral("%1 lacks %2").arg(where, m_missing.join(QStringLiteral(", ")));
}

} // namespace quorvel
