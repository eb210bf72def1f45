// SPDX-License-Identifier: MIT
#pragma once

// The kernel's structures the exec trace reads, with only the fields it reads. libbpf moves each
// field to where the running kernel's BTF puts it (CO-RE), so these need not match any kernel's
// layout: the build needs neither the headers nor the BTF of a kernel, and one object runs on
// every kernel that has BTF.

#include <linux/types.h>

#pragma clang attribute push(__attribute__((preserve_access_index)), apply_to = record)

typedef struct {
    __u32 val;
} kuid_t;

struct cred {
    kuid_t uid;
};

struct mm_struct {
    unsigned long arg_start;
    unsigned long arg_end;
};

struct task_struct {
    int tgid;
    struct task_struct* real_parent;
    struct mm_struct* mm;
    // The credentials others see the process by, whose uid is its real user ID.
    const struct cred* real_cred;
};

struct linux_binprm {
    // The program that runs: the interpreter of a script, otherwise the file itself.
    const char* interp;
};

#pragma clang attribute pop
