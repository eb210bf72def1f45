// SPDX-License-Identifier: MIT
// A process whose arguments are whatever its starter gives it, which lives until its standard
// input closes, so that tests can look at a running process with known arguments. It says when it
// runs: the starter may resume before the kernel has laid out the new program's arguments.
#include <unistd.h>

int main() {
    if (write(STDOUT_FILENO, "ready\n", 6) != 6)
        return 1;
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
