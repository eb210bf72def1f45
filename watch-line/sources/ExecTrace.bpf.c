// SPDX-License-Identifier: MIT OR GPL-2.0-only
// Sends the arguments of every program a process starts, read from its memory at the moment of
// the exec, before the program has run, so that neither a process that ends at once nor one that
// overwrites its arguments can hide them. Loaded by BpfExecs.cpp.

#include "sources/KernelTypes.bpf.h"

#include <linux/bpf.h>

#include <bpf/bpf_core_read.h>
#include <bpf/bpf_helpers.h>
#include <bpf/bpf_tracing.h>

#include "sources/ExecTrace.h"

// The helpers that read memory are the kernel's GPL-only ones.
char LICENSE[] SEC("license") = "Dual MIT/GPL";

struct {
    __uint(type, BPF_MAP_TYPE_RINGBUF);
    __uint(max_entries, EXEC_RING_BYTES);
} pieces SEC(".maps");

// Where a piece is put together before it is copied into the ring: the stack is too small.
struct {
    __uint(type, BPF_MAP_TYPE_PERCPU_ARRAY);
    __uint(max_entries, 1);
    __type(key, __u32);
    __type(value, struct exec_piece);
} scratch SEC(".maps");

// Program starts dropped, by process ID; those of processes past the map's room are counted in
// `dropped_unkeyed`.
struct {
    __uint(type, BPF_MAP_TYPE_HASH);
    __uint(max_entries, 65536);
    __type(key, __u32);
    __type(value, __u64);
} dropped SEC(".maps");

__u64 dropped_unkeyed = 0;

static void count_drop(__u32 pid) {
    __u64 one = 1;
    for (int tries = 0; tries < 2; ++tries) {
        __u64* count = bpf_map_lookup_elem(&dropped, &pid);
        if (count) {
            __sync_fetch_and_add(count, 1);
            return;
        }
        // Another processor may have added the key in between: then the lookup is tried again.
        if (bpf_map_update_elem(&dropped, &pid, &one, BPF_NOEXIST) == 0)
            return;
    }
    __sync_fetch_and_add(&dropped_unkeyed, 1);
}

// Waking the reader for each program start would cost it a wake-up each when they come one at a
// time; it looks at the ring at a bounded interval instead, and is woken early only for a flood.
static __u64 wake_flag(void) {
    return bpf_ringbuf_query(&pieces, BPF_RB_AVAIL_DATA) >= EXEC_RING_WAKE ? BPF_RB_FORCE_WAKEUP
                                                                           : BPF_RB_NO_WAKEUP;
}

// The raw tracepoint needs no tracing file system to be mounted, and fires once for each
// successful execve or execveat, after the point of no return: the new program's arguments are
// then in place in the process's memory, and it has not yet run an instruction.
SEC("raw_tp/sched_process_exec")
int BPF_PROG(on_exec, struct task_struct* task, int old_pid, struct linux_binprm* bprm) {
    const __u32 zero = 0;
    struct exec_piece* piece = bpf_map_lookup_elem(&scratch, &zero);
    if (!piece)
        return 0;
    piece->boot_ns = bpf_ktime_get_boot_ns();
    piece->pid = BPF_CORE_READ(task, tgid);
    piece->ppid = BPF_CORE_READ(task, real_parent, tgid);
    piece->uid = BPF_CORE_READ(task, real_cred, uid.val);
    piece->flags = 0;
    bpf_probe_read_kernel_str(piece->path, sizeof piece->path, BPF_CORE_READ(bprm, interp));

    const unsigned long start = BPF_CORE_READ(task, mm, arg_start);
    const unsigned long end = BPF_CORE_READ(task, mm, arg_end);
    const __u64 size = end > start ? end - start : 0;
    if (size > (__u64)EXEC_MOST_PIECES * EXEC_PIECE_BYTES ||
        (size > EXEC_PIECE_BYTES &&
         bpf_ringbuf_query(&pieces, BPF_RB_AVAIL_DATA) + size + EXEC_RING_KEPT > EXEC_RING_BYTES)) {
        count_drop(piece->pid);
        return 0;
    }
    piece->size = size;
    piece->sent = size;
    for (__u32 i = 0; i < EXEC_MOST_PIECES; ++i) {
        const __u64 offset = (__u64)i * EXEC_PIECE_BYTES;
        if (i > 0 && offset >= size)
            break;
        __u64 length = size - offset;
        if (length > EXEC_PIECE_BYTES)
            length = EXEC_PIECE_BYTES;
        piece->offset = offset;
        piece->length = length;
        if (bpf_probe_read_user(piece->data, length, (const void*)(start + offset)) != 0) {
            piece->flags = EXEC_UNREADABLE;
            piece->sent = offset;
            piece->length = 0;
            length = 0;
        }
        if (bpf_ringbuf_output(&pieces, piece, offsetof(struct exec_piece, data) + length,
                               wake_flag()) != 0) {
            count_drop(piece->pid);
            return 0;
        }
        if (piece->flags & EXEC_UNREADABLE)
            break;
    }
    return 0;
}
