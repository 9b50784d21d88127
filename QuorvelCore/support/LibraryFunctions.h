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
    // One library by its file's path (a module of the app's own).
    explicit LibraryFunctions(const QString &filePath);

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
    // Loads it and keeps it; on failure keeps why and drops every library.
    bool open(std::unique_ptr<QLibrary> library);

    std::vector<std::unique_ptr<QLibrary>> m_libraries;
    QString m_openProblem;
    QStringList m_missing;
};

// A table of a library's functions is a struct of function pointers named by an X-macro list of the functions:
// QUORVEL_LIBRARY_MEMBER declares each member with the type of the function its header declares, and
// QUORVEL_LIBRARY_FIND fills it inside a `fill` of openFunctions whose parameters are `library` and `found`.
#define QUORVEL_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define QUORVEL_LIBRARY_FIND(name) found.name = library.find<decltype(::name)>(#name);

// A table filled once by `fill`, with why it is not whole; what a feature opened on first use keeps for the run.
template <typename Functions>
struct OpenedFunctions
{
    Functions functions;
    QString problem;

    // Nothing unless every library opened and every function was found.
    const Functions *whole() const { return problem.isEmpty() ? &functions : nullptr; }
};

template <typename Functions, typename Fill>
OpenedFunctions<Functions> openFunctions(std::initializer_list<std::pair<QString, int>> libraries, Fill fill)
{
    LibraryFunctions found(libraries);
    OpenedFunctions<Functions> opened;
    fill(found, opened.functions);
    opened.problem = found.problem();
    return opened;
}

} // namespace quorvel
