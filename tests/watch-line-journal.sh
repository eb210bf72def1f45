#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# watch-line --journal against a real systemd-journald of the test's own, started in private mount
# and network namespaces so that the machine's journal, if it has one, is never touched; then the
# recipes of the watch-line guide: reading the reports back by their fields, and forwarding them to
# a central journal with systemd-journal-upload and systemd-journal-remote.
# Usage: watch-line-journal.sh WATCH_LINE. Exits with 77, which CTest counts as skipped, where no
# journald can be started.
set -euo pipefail

watch_line=$1
journald=/lib/systemd/systemd-journald
remote=/lib/systemd/systemd-journal-remote
upload=/lib/systemd/systemd-journal-upload

skip() {
  echo "skipped: $*"
  exit 77
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

if [ "${WATCH_LINE_JOURNAL_NAMESPACE:-}" != 1 ]; then
  for program in "$journald" "$remote" "$upload"; do
    [ -x "$program" ] || skip "$program is not installed (systemd, systemd-journal-remote)"
  done
  for program in unshare journalctl jq ip; do
    command -v "$program" >/dev/null || skip "$program is not installed"
  done
  "$watch_line" --journal p 2>&1 | grep -q "built without libsystemd" &&
    skip "watch-line was built without libsystemd"
  unshare -m -n --propagation private true 2>/dev/null ||
    skip "no mount and network namespace of its own may be made here (it takes root)"
  WATCH_LINE_JOURNAL_NAMESPACE=1 exec unshare -m -n --propagation private bash "$0" "$@"
fi

# Within the namespaces: a journal of our own in memory, where sd_journal_send looks for it.
mount -t tmpfs tmpfs /run
mkdir -p /run/systemd/journal
[ -d /var/log/journal ] && mount -t tmpfs tmpfs /var/log/journal
work=$(mktemp -d)
mount -t tmpfs tmpfs "$work"
ip link set lo up

pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  umount -l "$work" && rmdir "$work"
}
trap cleanup EXIT

# Without a journald, --journal refuses to start rather than lose its reports.
refused=$("$watch_line" --journal p 2>&1) && fail "--journal without a journald did not fail"
[ "$refused" = "watch-line: the journal's socket /run/systemd/journal/socket: No such file or directory" ] ||
  fail "--journal without a journald said: $refused"

"$journald" >"$work/journald.log" 2>&1 &
pids+=($!)

# Waits up to a minute, far above what a loaded machine takes, until COMMAND succeeds.
await() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "$what did not happen within a minute"
}
await "journald's socket" test -S /run/systemd/journal/socket

# Without --all, journalctl -o json writes null for a field longer than 4096 bytes.
entries() {
  journalctl --no-pager --all -o json SYSLOG_IDENTIFIER=watch-line "$@"
}

# Reports: one entry per watched name matched, the References of Password hidden, no byte of the
# secret anywhere, and a line far longer than journald's LineMax kept whole.
secret=S3CRET-$$
long="p Mode=$(head -c 60000 /dev/zero | tr '\0' x)"
out=$("$watch_line" --journal --params Password,Mode --switches Src --redact Password \
  "p Password=$secret -Src:A.pas Mode=ab" "$long" "p nothing")
[ -z "$out" ] || fail "--journal wrote to standard output: $out"
# As the example unit watches: the shipped names of secrets, a GNU option among them.
"$watch_line" --journal --secrets "mysql -u root --password=$secret" ||
  fail "watch-line --journal --secrets ended with $?"

# A shell that runs on after its commands, so that its own arguments stay as they were given, and
# that ends soon after it is killed.
sh -c 'while :; do sleep 0.1; done' sh "Password=$secret" &
shell=$!
pids+=("$shell")
# Until the forked bash has become the shell, its arguments are the script's.
await "the shell to start its program" sh -c "tr '\\0' ' ' </proc/$shell/cmdline | grep -q Password="
"$watch_line" --journal --params Password --redact Password --pid "$shell" 2>"$work/pid.err" ||
  fail "watch-line --pid ended with $?"
[ -s "$work/pid.err" ] && fail "messages went to standard error: $(cat "$work/pid.err")"

await "the reports to be in the journal" sh -c \
  "[ \$(journalctl --no-pager -o json SYSLOG_IDENTIFIER=watch-line WATCH_LINE_KIND=param |
     wc -l) -ge 4 ]"

reports=$(entries WATCH_LINE_NAME=Password WATCH_LINE_WHERE=arg:1)
[ "$(echo "$reports" | wc -l)" = 1 ] || fail "one report of Password expected: $reports"
echo "$reports" | jq -e '
  .WATCH_LINE_KIND == "param" and .WATCH_LINE_EXACT == "true" and
  .WATCH_LINE_REFERENCE == "***" and .PRIORITY == "4" and (.MESSAGE | test("Password matched")) and
  (.WATCH_LINE_JSON | fromjson | .line == "p Password=*** -Src:A.pas Mode=ab")' >/dev/null ||
  fail "the report of Password: $reports"
entries WATCH_LINE_KIND=option | jq -e 'select(.WATCH_LINE_NAME == "password" and
  .WATCH_LINE_REFERENCE == "***" and .WATCH_LINE_WHERE == "arg:1")' >/dev/null ||
  fail "no report of the option password"
entries WATCH_LINE_NAME=Src | jq -e 'select(.WATCH_LINE_KIND == "switch" and
  .WATCH_LINE_REFERENCE == "A.pas")' >/dev/null || fail "no report of the switch Src"
entries WATCH_LINE_NAME=Mode | jq -se 'length == 2 and
  (map(.WATCH_LINE_REFERENCE | length) | sort) == [2, 255] and
  (map(.WATCH_LINE_JSON | fromjson | .line | length) | max) == 60007' >/dev/null ||
  fail "the reports of Mode, one of them on a line of 60 kB"
# journald adds the fields that begin with _ of its own, _CMDLINE among them: the command line that
# gave watch-line the secret, read from /proc when journald gets to the entry before watch-line
# has ended, as it does on a busy machine.
if journalctl --no-pager -o export | grep -av '^_' | grep -aq "$secret"; then
  fail "the secret is in the journal"
fi
[ "$(entries | jq -s 'map(select(.WATCH_LINE_JSON | fromjson? | .line == "p nothing")) | length')" \
  = 0 ] || fail "a line that matched nothing has an entry"

# A process's report carries the process's fields.
journalctl --no-pager -o json WATCH_LINE_PID="$shell" | jq -e --arg ppid "$$" '
  .WATCH_LINE_PPID == $ppid and .WATCH_LINE_USER == "root" and .WATCH_LINE_UID == "0" and
  (.WATCH_LINE_EXECUTABLE | endswith("sh")) and (.WATCH_LINE_CGROUP | startswith("/")) and
  (.WATCH_LINE_TIME | test("Z$"))' >/dev/null ||
  fail "the process's fields: $(journalctl --no-pager -o json WATCH_LINE_PID="$shell")"

# Following: the mode and the figures are entries of their own at their own priorities, and
# nothing goes to standard error. It watches a name that no other process on the machine holds,
# as what else starts meanwhile, in the machine's PID namespace, is not this test's to report.
"$watch_line" --journal --follow --interval 100 --params "Follow$$" 2>"$work/follow.err" &
follower=$!
pids+=("$follower")
await "the mode entry" sh -c "journalctl --no-pager -o json SYSLOG_IDENTIFIER=watch-line \
  PRIORITY=6 | jq -e 'select(.MESSAGE | startswith(\"following new processes\"))'"
kill -TERM "$follower"
wait "$follower" || true
await "the figures entry" sh -c "journalctl --no-pager -o json SYSLOG_IDENTIFIER=watch-line \
  PRIORITY=5 | jq -e 'select(.MESSAGE | test(\"processes seen\"))'"
[ -s "$work/follow.err" ] && fail "following wrote to standard error: $(cat "$work/follow.err")"

# The watch-line guide's recipe, as it reads there but for the unit.
recipe=$(journalctl --all WATCH_LINE_NAME=Password -o json |
  jq -c '{where: .WATCH_LINE_WHERE, user: .WATCH_LINE_USER, line: (.WATCH_LINE_JSON | fromjson | .line)}')
expected='{"where":"arg:1","user":null,"line":"p Password=*** -Src:A.pas Mode=ab"}
{"where":"pid:'"$shell"'","user":"root","line":"'"$(readlink /proc/$shell/exe)"' -c \"while :; do sleep 0.1; done\" sh Password=***"}'
[ "$recipe" = "$expected" ] || fail "the watch-line guide's recipe gave: $recipe"

# Forwarding: systemd-journal-upload sends the journal to a systemd-journal-remote, whose journal
# file then holds the same reports with the same fields.
mkdir -p "$work/remote"
"$remote" --listen-http=127.0.0.1:19532 --split-mode=none --output="$work/remote/all.journal" \
  >"$work/remote.log" 2>&1 &
pids+=($!)
await "systemd-journal-remote to listen" bash -c 'exec 3<>/dev/tcp/127.0.0.1/19532'
"$upload" --url=http://127.0.0.1:19532 --save-state="$work/upload.state" >"$work/upload.log" 2>&1 &
pids+=($!)
await "the reports to reach the central journal" sh -c \
  "journalctl --no-pager --file='$work/remote/all.journal' -o json WATCH_LINE_NAME=Password |
   jq -e 'select(.WATCH_LINE_REFERENCE == \"***\")'"
# The entries come over one by one, the one of 60 kB not necessarily with the report of Password.
await "the report of a line of 60 kB to reach the central journal whole" sh -c \
  "journalctl --no-pager --all --file='$work/remote/all.journal' -o json WATCH_LINE_NAME=Mode |
   jq -se '(map(.WATCH_LINE_JSON | fromjson | .line | length) | max) == 60007'"
echo "journal: reports, messages and forwarding as the watch-line guide shows them"
