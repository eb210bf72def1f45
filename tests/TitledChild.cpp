// SPDX-License-Identifier: MIT
// A process that writes a title over its arguments, as setproctitle and perl's `$0` do, so that
// its command line no longer holds them: `titled_child TITLE` shows TITLE alone. Then it lives as
// the idle child does, until its standard input closes, and says when it runs.
#include <algorithm>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    // The arguments lie one after the other: the title takes their room, NUL bytes what it leaves.
    const std::string title = argv[1];
    char* const begin = argv[0];
    const std::size_t room = static_cast<std::size_t>(argv[1] + title.size() - begin);
    std::memset(begin, 0, room);
    title.copy(begin, std::min(title.size(), room));
    if (write(STDOUT_FILENO, "ready\n", 6) != 6)
        return 1;
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
