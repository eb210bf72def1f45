// SPDX-License-Identifier: MIT
#pragma once

// What the exec trace (ExecTrace.bpf.c) sends from the kernel for each program a process starts,
// shared by the program in the kernel and its reader. C, for both compilers.

#include <linux/types.h>

// The arguments of one program start go in pieces of at most this many bytes: a per-CPU map's
// value, which holds one piece as it is made, may not be larger than 32 KiB.
#define EXEC_PIECE_BYTES 16384
// Pieces enough for the largest argument area the kernel allows, three quarters of the default
// stack limit of 8 MiB, with room to spare; a larger area is dropped and counted, never cut.
#define EXEC_MOST_PIECES 512
// The ring buffer the pieces go through, shared by all processors.
#define EXEC_RING_BYTES (16u << 20)
// An argument area of several pieces is sent only while the ring would keep this much room after
// it, so that a flood of huge command lines cannot crowd out the ordinary ones. One that would
// not fit is dropped and counted, as a full ring drops it.
#define EXEC_RING_KEPT (EXEC_RING_BYTES / 2)
// The reader is woken for the pieces only once this much waits in the ring: a lone program start
// is read by the reader's next look, which it makes at a bounded interval, and a flood is read
// long before it could fill the ring.
#define EXEC_RING_WAKE (EXEC_RING_BYTES / 16)
// The path the program was started by, as execve(2) was given it, cut at this many bytes.
#define EXEC_PATH_BYTES 256

enum exec_piece_flags {
    // The arguments could not be read from the process's memory; `sent` ends at this piece.
    EXEC_UNREADABLE = 1,
};

// One piece of one program start. Every piece carries the whole header, so that a reader needs
// no other record to make sense of it; a program start is its process ID with its `boot_ns`.
struct exec_piece {
    // When it started the program, in nanoseconds of the boot clock (CLOCK_BOOTTIME).
    __u64 boot_ns;
    __u32 pid;
    __u32 ppid;
    // The real user ID.
    __u32 uid;
    __u32 flags;
    // Bytes of the argument area, each argument ended by a zero byte, and how many come in
    // pieces: all, unless it could not be read.
    __u32 size;
    __u32 sent;
    // Where `data` lies in the argument area, and how many bytes of it come in this record.
    __u32 offset;
    __u32 length;
    // Ended by a zero byte unless cut.
    char path[EXEC_PATH_BYTES];
    char data[EXEC_PIECE_BYTES];
};
