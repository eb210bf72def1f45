// SPDX-License-Identifier: MIT
// A process that lives for as many milliseconds as its first argument says, whatever else it is
// given, for watch-line --follow to catch.
#include <chrono>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc > 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoll(argv[1])));
    return 0;
}
