// SPDX-License-Identifier: MIT
#pragma once

// The opening of a program's file, as every exec opens its program and, for a program linked
// dynamically, the dynamic loader and the libraries: watched by inotify in the folders of the
// system's programs, so that a scan can start at once instead of at its time.

#include <cstddef>
#include <string>

class ProgramOpens {
public:
    // Watches the folders of $PATH, the usual folders of programs and the dynamic loader's folder,
    // those that can be. Never throws: where none can be watched, `Fd` is -1 and `Why` says why.
    ProgramOpens();
    ProgramOpens(const ProgramOpens&) = delete;
    ProgramOpens& operator=(const ProgramOpens&) = delete;
    ~ProgramOpens();

    // The descriptor to wait on, readable when files were opened; -1 when nothing is watched.
    int Fd() const { return fd_; }
    std::size_t Folders() const { return folders_; }
    // Why nothing is watched, when nothing is.
    const std::string& Why() const { return why_; }
    // Reads what waits, without waiting: true when a file other than a folder was opened.
    bool Drain();

private:
    int fd_ = -1;
    std::size_t folders_ = 0;
    std::string why_;
};
