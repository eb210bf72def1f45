// SPDX-License-Identifier: MIT
#include "ProgramArguments.h"

#include <watcher/Arguments.h>

#include <link.h>
#include <sys/auxv.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

namespace watcher {

namespace fs = std::filesystem;

namespace {

// The arguments live in memory that belongs to `main`, which may cut them up with strtok,
// overwrite a password or let a toolkit take its own options out; /proc/self/cmdline shows that
// memory as it is now, and not at all where /proc is not mounted. So the library copies them as it
// starts: glibc calls each function in .init_array with argc, argv and envp, in a program and in a
// shared library alike, and hands a program started as `ld.so prog args` its own argv. A library
// that the program links starts before `main` runs, and copies the arguments as the process
// received them. One loaded later by dlopen starts when it is loaded, when no copy from before
// `main` exists any more: it copies argv as `main` has left it by then. The executable's path is
// taken at that moment too, before the file can be removed or the current folder changed. All of
// this sits next to ProgramArguments() because a static library links only the object files that
// something uses.
constinit std::optional<TStringList> received;

// `ld.so prog args`: the kernel ran the loader as the program and so loaded no interpreter, though
// the program asks for one. /proc/self/exe and the kernel's file name then name the loader.
bool StartedThroughLoader() {
    if (getauxval(AT_BASE) != 0)
        return false;
    bool wantsInterpreter = false;
    // The first object visited is the program itself.
    dl_iterate_phdr(
        [](dl_phdr_info* program, std::size_t, void* found) {
            for (ElfW(Half) i = 0; i < program->dlpi_phnum; ++i)
                if (program->dlpi_phdr[i].p_type == PT_INTERP)
                    *static_cast<bool*>(found) = true;
            return 1;
        },
        &wantsInterpreter);
    return wantsInterpreter;
}

// A name the program's file was opened by, made absolute against the current folder and with its
// links resolved as far as the file still exists.
std::string FullPath(const char* name) {
    if (name == nullptr || *name == '\0')
        return {};
    std::error_code error;
    const fs::path path = fs::absolute(name, error);
    if (error)
        return name;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return (error ? path : resolved).string();
}

// The executable as the kernel links it, or nothing where /proc cannot be read.
std::optional<std::string> LinkedExecutable() {
    constexpr const char* link = "/proc/self/exe";
    std::error_code error;
    std::string path = fs::read_symlink(link, error).string();
    if (error)
        return std::nullopt;
    // The kernel appends this mark to the name of a file removed since the program was started. A
    // file may carry the same text in its real name; that name then still leads to the running
    // file, so the mark is taken off only when the name leads elsewhere or nowhere.
    constexpr std::string_view deleted = " (deleted)";
    if (path.ends_with(deleted) && !fs::equivalent(path, link, error))
        path.resize(path.size() - deleted.size());
    return path;
}

// Entry 0: where the program's file is, not the word it was started by.
std::string ExecutablePath(const char* programName) {
    const auto* executed = std::bit_cast<const char*>(getauxval(AT_EXECFN));
    if (StartedThroughLoader()) {
        // glibc's loader puts the name it opened the program by in place of its own as the name the
        // kernel ran, and the program's argv[0] may be any word (`ld.so --argv0 NAME prog`). A
        // loader that leaves its own name there leaves only argv[0] to go by.
        std::error_code error;
        const bool namesLoader =
            executed == nullptr || fs::equivalent(executed, "/proc/self/exe", error);
        return FullPath(namesLoader ? programName : executed);
    }
    if (std::optional<std::string> linked = LinkedExecutable())
        return *std::move(linked);
    // Without /proc: the name the kernel was asked to run, against the folder it was run in;
    // argv[0] may be any word the starting program chose.
    return FullPath(executed);
}

#if defined(__GLIBC__)
// Other C libraries call the functions in .init_array without arguments.
void Capture(int argc, char** argv, char** /*environment*/) noexcept {
    try {
        TStringList arguments{ExecutablePath(argc > 0 ? argv[0] : nullptr)};
        // Loaded after `main` has started, the library may find argv shortened, as a toolkit
        // leaves it when it has taken its own options out: its first null entry ends it.
        for (int i = 1; i < argc && argv[i] != nullptr; ++i)
            arguments.emplace_back(argv[i]);
        received = std::move(arguments);
    } catch (...) {
        // Without room for the copy, ProgramArguments() reads what /proc still shows.
        received.reset();
    }
}

[[gnu::section(".init_array"), gnu::used]] void (*capture)(int, char**, char**) = Capture;
#endif

// The kernel keeps the argument memory in this file.
TStringList ReadCommandLine() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string commandLine{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
    return SplitNulSeparated(commandLine);
}

} // namespace

TStringList ProgramArguments() {
    if (received)
        return ArgumentEntries(*received);
    TStringList arguments = ReadCommandLine();
    if (arguments.empty())
        arguments.emplace_back();
    arguments.front() = ExecutablePath(arguments.front().c_str());
    return ArgumentEntries(arguments);
}

} // namespace watcher
