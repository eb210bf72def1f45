// SPDX-License-Identifier: MIT
#include HEADER

int main() {
    return 0;
}
