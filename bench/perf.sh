#!/usr/bin/env bash
# Before/after timings and peak memory of the searches on the configurations
# molecular dynamics produces (loose knots), on tight trefoils, random walks
# and a long bracketed ring, then the cost growth with the chain length and
# its fitted exponent.
#
# usage: bench/perf.sh BEFORE_BIN AFTER_BIN [LIMIT_S] [SIZES]
#   BEFORE_BIN, AFTER_BIN: directories holding Torvex_ring, Torvex_linear and
#   Torvex_identify (e.g. a build of an older commit, and build/bin)
#   LIMIT_S: a run is stopped after this many seconds (default 300) and
#   shown as ">LIMIT"; the growth fit leaves it out
#   SIZES: sizes of the growth table (default "300 1000 3000 10000")
# Every run uses seed 7, one core; times are CPU seconds (user + system).
# The result files of both builds are compared and any difference is
# reported.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
before="$(cd "$1" && pwd)"
after="$(cd "$2" && pwd)"
limit="${3:-300}"
sizes="${4:-300 1000 3000 10000}"
if [ ! -x /usr/bin/time ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/torvex_perf.XXXXXX")"
gen() { python3 "$here/make_perf_inputs.py" "$@"; }

# measure BIN_DIR TAG PROG ARGS... -> "seconds peak_MB" (">LIMIT" when stopped)
measure() {
  local bin=$1 tag=$2 prog=$3; shift 3
  local d="$work/run_$tag"
  rm -rf "$d"; mkdir -p "$d"
  local input="${!#}"
  cp "$input" "$d/"
  local args=("$@")
  args[$((${#args[@]} - 1))]="$(basename "$input")"
  (cd "$d" && /usr/bin/time -v -o "$d/time.txt" timeout "$limit" "$bin/$prog" "${args[@]}" \
    > "$d/stdout" 2> "$d/stderr")
  local rc=$?
  local secs kb
  # CPU seconds (user + system): steadier than the wall clock on a shared machine
  secs="$(awk -F': ' '/User time \(seconds\)/ { s += $2 } /System time \(seconds\)/ { s += $2 }
            END { print s }' "$d/time.txt")"
  kb="$(awk -F': ' '/Maximum resident set size/ {print $2}' "$d/time.txt")"
  if grep -q "exit status 124" "$d/time.txt" || [ "$rc" = 124 ]; then secs=">$limit"; fi
  if [ "$rc" != 0 ] && [ "$rc" != 124 ]; then secs="fail($rc)"; fi
  echo "$secs $(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')"
}

# Result files of both builds with the date stripped, for the identity check.
digest() { # dir
  local d=$1 f out=""
  for f in "$d"/BU__* "$d"/TD__* "$d"/UNS__* "$d"/stdout; do
    [ -f "$f" ] || continue
    out+="$(sed -E '2s/^#.* -- //' "$f" | md5sum)"
  done
  echo "$out" | md5sum | cut -c1-8
}

# row NAME COUNT PROG ARGS... : one line of the main table
row() {
  local name=$1 count=$2; shift 2
  read -r sb mb <<< "$(measure "$before" b "$@")"
  local db; db="$(digest "$work/run_b")"
  read -r sa ma <<< "$(measure "$after" a "$@")"
  local da; da="$(digest "$work/run_a")"
  local same="same"
  [ "$db" = "$da" ] || same="DIFFERENT"
  case "$sb$sa" in *'>'*|*fail*) same="-" ;; esac
  awk -v n="$name" -v c="$count" -v sb="$sb" -v sa="$sa" -v mb="$mb" -v ma="$ma" -v s="$same" '
    function per(x) { return (x ~ /^[0-9.]+$/) ? sprintf("%.3f", x / c) : x }
    BEGIN { sp = (sb ~ /^[0-9.]+$/ && sa ~ /^[0-9.]+$/ && sa > 0) ? sprintf("%.1fx", sb / sa) : "-";
            printf "%-34s %5d %10s %10s %7s %9s %9s  %s\n", n, c, per(sb), per(sa), sp, mb, ma, s }'
}

echo "== CPU seconds per configuration and peak memory (MB), before -> after (limit ${limit} s)"
printf "%-34s %5s %10s %10s %7s %9s %9s  %s\n" configuration confs s_before s_after speedup \
  MB_before MB_after results
gen loose 300 5 7 "$work/loose300.dat" "$work/loose300_lin.dat"
row "loose 300 ring -b" 5 Torvex_ring -b -r 7 "$work/loose300.dat"
row "loose 300 ring -t" 5 Torvex_ring -t -r 7 "$work/loose300.dat"
row "loose 300 ring -u" 5 Torvex_ring -u -r 7 "$work/loose300.dat"
row "loose 300 linear -b" 5 Torvex_linear -b -r 7 "$work/loose300_lin.dat"
gen tight 1000 1 7 "$work/tight1000.dat" "$work/tight1000_lin.dat"
row "tight 1000 ring -t" 1 Torvex_ring -t -r 7 "$work/tight1000.dat"
row "tight 1000 linear -b" 1 Torvex_linear -b -r 7 "$work/tight1000_lin.dat"
gen tight 3000 1 7 "$work/tight3000.dat"
row "tight 3000 ring -t" 1 Torvex_ring -t -r 7 "$work/tight3000.dat"
gen walk 1000 2 7 "$work/walk1000.dat" "$work/walk1000_lin.dat"
row "walk 1000 ring -b" 2 Torvex_ring -b -r 7 "$work/walk1000.dat"
row "walk 1000 linear -u" 2 Torvex_linear -u -r 7 "$work/walk1000_lin.dat"
row "walk 1000 identify" 2 Torvex_identify -r 7 "$work/walk1000.dat"
gen tight 2000 1 7 "$work/tight2000.dat"
# unrectified: the bottom-up scan of M = 2000 beads runs for long; the peak
# memory is reached at its start, so a short limit shows it
limit_saved=$limit; limit=20
row "tight 2000 -b -s 0 (peak, 20 s)" 1 Torvex_ring -b -s 0 -r 7 "$work/tight2000.dat"
limit=$limit_saved
gen long 10000 1 7 "$work/long10000.dat"
row "long 10000 -b -F 0 -T 683" 1 Torvex_ring -b -F 0 -T 683 -r 7 "$work/long10000.dat"
row "long 10000 -t -F 0 -T 683" 1 Torvex_ring -t -F 0 -T 683 -r 7 "$work/long10000.dat"
row "long 10000 -b -F 0 -T 2000" 1 Torvex_ring -b -F 0 -T 2000 -r 7 "$work/long10000.dat"

echo
echo "== cost growth: CPU seconds per configuration (one configuration per size)"
declare -A T
for n in $sizes; do
  gen tight "$n" 1 7 "$work/g_tight$n.dat"
  gen walk "$n" 1 7 "$work/g_walk$n.dat"
done
for which in before after; do
  bin=$before; [ "$which" = after ] && bin=$after
  for n in $sizes; do
    for o in b u t; do
      read -r s m <<< "$(measure "$bin" g Torvex_ring -$o -r 7 "$work/g_tight$n.dat")"
      T[$which,$o,$n]=$s
    done
    read -r s m <<< "$(measure "$bin" g Torvex_identify -r 7 "$work/g_walk$n.dat")"
    T[$which,id,$n]=$s
  done
done
printf "%-22s" "search"
for n in $sizes; do printf " %9s" "N=$n"; done
printf " %9s\n" exponent
for o in b u t id; do
  for which in before after; do
    name="tight -$o"; [ "$o" = id ] && name="identify walk"
    line="$(printf "%-22s" "$name $which")"
    pts=""
    for n in $sizes; do
      v=${T[$which,$o,$n]}
      line+="$(printf " %9s" "$v")"
      [[ "$v" =~ ^[0-9.]+$ ]] && pts+="$n $v;"
    done
    # least-squares slope of log(seconds) against log(N)
    expo="$(awk -v p="$pts" 'BEGIN { k = split(p, a, ";"); n = 0;
      for (i = 1; i <= k; i++) { if (split(a[i], b, " ") < 2 || b[2] <= 0) continue;
        x = log(b[1]); y = log(b[2]); sx += x; sy += y; sxx += x * x; sxy += x * y; n++ }
      if (n < 2) { print "-"; exit }
      printf "%.2f", (n * sxy - sx * sy) / (n * sxx - sx * sx) }')"
    echo "$line $(printf " %9s" "$expo")"
  done
done
echo "inputs and runs: $work"
