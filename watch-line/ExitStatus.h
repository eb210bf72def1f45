// SPDX-License-Identifier: MIT
#pragma once

// The exit status, as grep's: 0 when some command line matched, 1 when none did, 2 after trouble;
// with -q, 0 as soon as one matched, trouble or not.
class ExitStatus {
public:
    explicit ExitStatus(bool Quiet) : quiet_(Quiet) {}

    void Matched() { matched_ = true; }
    void Trouble() { trouble_ = true; }
    int Code() const {
        if (quiet_ && matched_)
            return 0;
        return trouble_ ? 2 : matched_ ? 0 : 1;
    }

private:
    bool quiet_;
    bool matched_ = false;
    bool trouble_ = false;
};
