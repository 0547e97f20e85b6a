#!/usr/bin/env bash
# Times Torvex_ring and Torvex_linear per configuration, for each search
# scheme, on generated configurations of 300 and 1000 beads (rings with a
# tight trefoil, closed random walks), and reports the peak memory.
#
# usage: bench/locators.sh [COUNT] [SIZES] [SCHEMES]
#        defaults: 100 "300 1000" "b t u" (b bottom-up, t top-down, u unsafe)
# The Release build in build/ is made if missing; inputs and results go to
# a temporary directory.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/setup.sh"

count="${1:-100}"
sizes="${2:-300 1000}"
schemes="${3:-b t u}"
bin="$TORVEX_ROOT/build/bin"
if [ ! -x "$bin/Torvex_ring" ] || [ ! -x "$bin/Torvex_linear" ]; then
  torvex_build build -DCMAKE_BUILD_TYPE=Release
fi
if [ ! -x /usr/bin/time ]; then
  echo "installing: time"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/torvex_bench.XXXXXX")"
printf "%-5s %5s %-14s %-7s %6s %10s %12s %10s\n" \
  shape beads program search confs total_s ms_per_conf peak_MB
for n in $sizes; do
  for kind in knot walk; do
    python3 "$here/make_locator_inputs.py" "$kind" "$n" "$count" 2024 \
      "$work/${kind}_${n}_ring.dat" "$work/${kind}_${n}_linear.dat"
    for prog in Torvex_ring Torvex_linear; do
      input="$work/${kind}_${n}_ring.dat"
      [ "$prog" = Torvex_linear ] && input="$work/${kind}_${n}_linear.dat"
      for opt in $schemes; do
        log="$work/time_${kind}_${n}_${prog}_${opt}.txt"
        /usr/bin/time -v -o "$log" "$bin/$prog" "-$opt" -r 7 "$input" 2>/dev/null
        secs="$(awk -F': ' '/Elapsed \(wall clock\)/ {
                  n = split($2, p, ":"); s = 0;
                  for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$log")"
        kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")"
        awk -v k="$kind" -v n="$n" -v p="$prog" -v o="$opt" -v c="$count" \
            -v s="$secs" -v m="$kb" 'BEGIN {
              name = (o == "b") ? "BU" : (o == "t") ? "TD" : "UNS";
              printf "%-5s %5d %-14s %-7s %6d %10.2f %12.1f %10.1f\n",
                     k, n, p, name, c, s, 1000 * s / c, m / 1024 }'
      done
    done
  done
done
echo "inputs and result files: $work"
