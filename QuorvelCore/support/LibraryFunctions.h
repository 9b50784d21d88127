#pragma once

#include <QtCore/QLibrary>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace quorvel {

// Shared libraries opened when a feature first needs them rather than linked (each one linked is work the loader
// does before the first window), and the functions found in them. Never unloaded.
class LibraryFunctions
{
public:
    // Each library by name and major version ("avcodec", 59 opens libavcodec.so.59).
    explicit LibraryFunctions(std::initializer_list<std::pair<QString, int>> libraries);

    // The function in the first library that has it; nothing, with its name kept for problem(), when none has.
    QFunctionPointer find(const char *name);
    template <typename Function>
    Function *find(const char *name)
    {
        return reinterpret_cast<Function *>(find(name));
    }

    // Empty when every library opened and every function asked for was found.
    QString problem() const;

private:
    std::vector<std::unique_ptr<QLibrary>> m_libraries;
    QString m_openProblem;
    QStringList m_missing;
};

} // namespace quorvel
