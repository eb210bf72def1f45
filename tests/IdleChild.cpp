// A process whose arguments are whatever its starter gives it, which lives until its standard
// input closes, so that tests can look at a running process with known arguments.
#include <unistd.h>

int main() {
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
