#!/bin/sh
# Writes vesk/quiet_hook.order, the symbol ordering file vesk is linked with
# (vesk/CMakeLists.txt): every function and datum of vesk that a quiet
# `vesk hook-idle` touches, in the order it first touches them, so that the
# linker lays them out side by side and a quiet hook faults in as few pages
# as it can. The profile is one quiet hook (equal sentinel, one perch) run
# under valgrind's lackey, which traces each instruction and data access;
# each address is mapped to the symbol of vesk's own symbol table that holds
# it. Needs valgrind (Debian's package of that name), to refresh only.
#
# From the project root, after the default build:
#   vesk/quiet_hook_order.sh [VESK [OUT]]     # build/bin/vesk, vesk/quiet_hook.order
# or `cmake --build build --target vesk_quiet_hook_order`. Refresh it when a
# change to vesk moves what the quiet hook runs; a stale file still links
# (symbols it names that are gone are passed over), it only orders less.
set -eu

vesk=${1:-build/bin/vesk}
out=${2:-vesk/quiet_hook.order}
command -v valgrind >/dev/null || { echo "$0: needs valgrind (apt-get install valgrind)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
home=$scratch/home
mkdir -p "$home/veskery/perch"
printf '{"version":"1.10.10"}' > "$home/last-seen-version.json"
printf '{"session_id":"another-session","mode":"listen","vesk_id":"perch"}' > "$home/veskery/perch/info.json"
: > "$home/veskery/perch/ready"
printf '{"session_id":"test-session"}' > "$scratch/payload"

# The suite's environment for a hook run, and nothing else.
env -i TAV_HOME="$home" HOME="$home" USERPROFILE="$home" CLAUDE_PLUGIN_ROOT="$home" \
  TAV_OVERRIDE_PKG_VERSION=1.10.10 TAV_TRAMPOLINE_GUARD=1 \
  valgrind --tool=lackey --trace-mem=yes --log-file="$scratch/trace" "$vesk" hook-idle < "$scratch/payload"

# Symbols with a size, by address: "ADDRESS SIZE TYPE NAME".
nm -n -S --defined-only "$vesk" | awk 'NF == 4' > "$scratch/symbols"

# Lackey's lines "I  ADDR,SIZE", " L ADDR,SIZE", " S ...", " M ..." in the
# order run; the first symbol each falls in, once. glibc picks its string
# functions by the processor (__memmove_avx_unaligned_erms, __strlen_evex,
# ...), and valgrind's processor is not the machine's: with each variant
# touched come all of its siblings, so that the machine's pick is laid out
# there too.
awk '
  function emit(s) {
    if (s in seen) return
    seen[s] = 1
    print s
  }
  function hex(s,   i, c, n) {
    n = 0
    s = tolower(s)
    for (i = 1; i <= length(s); i++) {
      c = index("0123456789abcdef", substr(s, i, 1)) - 1
      n = n * 16 + c
    }
    return n
  }
  NR == FNR { start[n] = hex($1); end[n] = start[n] + hex($2); name[n] = $4; n++; next }
  /^(I | [LSM]) / {
    split($2, field, ",")
    a = hex(field[1])
    lo = 0; hi = n - 1; found = -1
    while (lo <= hi) {
      mid = int((lo + hi) / 2)
      if (start[mid] <= a) { found = mid; lo = mid + 1 } else hi = mid - 1
    }
    if (found >= 0 && a < end[found] && !(name[found] in seen)) {
      emit(name[found])
      if (match(name[found], /^__(mem|str|stp|raw|wmem|wcs)[a-z0-9]*_(sse|ssse|avx|evex|erms)/)) {
        base = substr(name[found], 1, index(substr(name[found], 3), "_") + 2)
        for (i = 0; i < n; i++) if (index(name[i], base) == 1) emit(name[i])
      }
    }
  }
' "$scratch/symbols" "$scratch/trace" > "$scratch/order"

[ -s "$scratch/order" ] || { echo "$0: the profile named no symbol" >&2; exit 1; }
mv "$scratch/order" "$out"
echo "$0: $(wc -l < "$out") symbols written to $out" >&2
