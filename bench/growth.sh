#!/usr/bin/env bash
# Cost growth with the chain length: CPU seconds and peak memory of the
# searches and of the identification on rings with one tight trefoil (300
# beads, in a big smooth loop) and on closed random walks, with the fitted
# exponent of each series, for one build; then, given two such runs, the
# before/after table and a comparison of every result file.
#
# usage: bench/growth.sh run BIN_DIR OUT_DIR [LIMIT_S] [JOBS]
#          BIN_DIR holds Torvex_ring and Torvex_identify; runs go to OUT_DIR.
#          LIMIT_S (default 600) stops a run (shown as ">LIMIT"; the larger
#          sizes of that series are then skipped); JOBS (default 3) series
#          run at a time. Every run has seed 7 and one core; the searches
#          have a virtual memory cap of TORVEX_GROWTH_VMEM_KB (default 8 GB)
#          so that a build holding N x N tables cannot exhaust a shared
#          machine (such a run shows as "fail"). The identification has
#          none: its zero-filled crossing tables are reserved large and
#          touched little.
#        bench/growth.sh table OUT_DIR [OUT_DIR2]
#          the table of one run, or before (OUT_DIR) against after (OUT_DIR2)
#          with the result files compared ("same" when every file matches
#          apart from the date of the settings lines).
# Sizes: TORVEX_GROWTH_TIGHT (default "1000 3000 10000 30000 100000"),
# TORVEX_GROWTH_WALK (default "1000 2000 4000 8000") for the walk searches,
# TORVEX_GROWTH_WALK_ID (default "1000 3000 10000 30000 100000") for the
# identification of walks.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tight_sizes="${TORVEX_GROWTH_TIGHT:-1000 3000 10000 30000 100000}"
walk_sizes="${TORVEX_GROWTH_WALK:-1000 2000 4000 8000}"
walk_id_sizes="${TORVEX_GROWTH_WALK_ID:-1000 3000 10000 30000 100000}"
vmem_kb="${TORVEX_GROWTH_VMEM_KB:-8000000}"

# series: NAME KIND PROGRAM OPTION SIZES
series() {
  echo "tight_b long Torvex_ring -b $tight_sizes"
  echo "tight_u long Torvex_ring -u $tight_sizes"
  echo "tight_t long Torvex_ring -t $tight_sizes"
  echo "tight_id long Torvex_identify - $tight_sizes"
  echo "walk_b walk Torvex_ring -b $walk_sizes"
  echo "walk_u walk Torvex_ring -u $walk_sizes"
  echo "walk_id walk Torvex_identify - $walk_id_sizes"
}

input() { # KIND N -> path of the configuration (made once, shared by the series)
  local f="$out/inputs/$1$2.dat"
  if [ ! -s "$f" ]; then
    mkdir -p "$out/inputs"
    /usr/bin/python3 "$here/make_perf_inputs.py" "$1" "$2" 1 7 "$f.tmp.$$" && mv "$f.tmp.$$" "$f"
  fi
  echo "$f"
}

# run_series NAME KIND PROGRAM OPTION SIZES...: the sizes in order, stopping
# after a run that hit the limit
run_series() {
  local name=$1 kind=$2 prog=$3 opt=$4; shift 4
  local n
  for n in "$@"; do
    local d="$out/$name/$n" f
    f="$(input "$kind" "$n")"
    rm -rf "$d"; mkdir -p "$d"
    cp "$f" "$d/in.dat"
    local args=(-r 7)
    [ "$opt" = - ] || args=("$opt" -r 7)
    local cap=unlimited
    [ "$prog" = Torvex_identify ] || cap=$vmem_kb
    (cd "$d" && ulimit -v "$cap" &&
      /usr/bin/time -v -o time.txt timeout "$limit" "$bin/$prog" "${args[@]}" in.dat \
        > stdout 2> stderr)
    echo $? > "$d/rc"
    [ "$(cat "$d/rc")" = 124 ] && break
  done
}

cell() { # DIR ROOT -> "seconds MB" or ">LIMIT -" or "fail -"; a missing run "- -"
  local d=$1
  [ -f "$d/rc" ] || { echo "- -"; return; }
  local rc; rc="$(cat "$d/rc")"
  if [ "$rc" = 124 ]; then echo ">$(cat "$2/limit" 2>/dev/null || echo limit) -"; return; fi
  if [ "$rc" != 0 ]; then echo "fail -"; return; fi
  awk -F': ' '/User time \(seconds\)/ { s += $2 } /System time \(seconds\)/ { s += $2 }
              /Maximum resident set size/ { kb = $2 }
              END { printf "%.2f %.0f\n", s, kb / 1024 }' "$d/time.txt"
}

digest() { # DIR -> digest of its result files, the settings date stripped
  local d=$1 f
  for f in "$d"/*; do
    case "$(basename "$f")" in in.dat | time.txt | rc | stderr) continue ;; esac
    [ -f "$f" ] || continue
    echo "$(basename "$f") $(sed -E 's/^#[0-9]+-[0-9]+-[0-9]+ [0-9:]+ --//' "$f" | md5sum | cut -c1-12)"
  done | md5sum | cut -c1-12
}

fit() { # "N s;N s;..." -> least-squares slope of log s against log N
  awk -v p="$1" 'BEGIN { k = split(p, a, ";"); n = 0;
    for (i = 1; i <= k; i++) { if (split(a[i], b, " ") < 2 || b[2] <= 0.05) continue;
      x = log(b[1]); y = log(b[2]); sx += x; sy += y; sxx += x * x; sxy += x * y; n++ }
    if (n < 2) { print "-"; exit }
    printf "%.2f", (n * sxy - sx * sy) / (n * sxx - sx * sx) }'
}

table() { # OUT [OUT2]
  local a=$1 b=${2:-}
  local name kind prog opt sizes n
  while read -r name kind prog opt sizes; do
    local pa="" pb=""
    echo "== $name ($prog $opt, $kind): seconds / peak MB"
    if [ -n "$b" ]; then
      printf "%8s %10s %9s %10s %9s %7s  %s\n" N s_before MB_before s_after MB_after speedup results
    else
      printf "%8s %10s %9s\n" N seconds MB
    fi
    for n in $sizes; do
      read -r sa ma <<< "$(cell "$a/$name/$n" "$a")"
      [[ "$sa" =~ ^[0-9.]+$ ]] && pa+="$n $sa;"
      if [ -n "$b" ]; then
        read -r sb mb <<< "$(cell "$b/$name/$n" "$b")"
        [[ "$sb" =~ ^[0-9.]+$ ]] && pb+="$n $sb;"
        local sp="-" same="-"
        if [[ "$sa" =~ ^[0-9.]+$ && "$sb" =~ ^[0-9.]+$ ]]; then
          sp="$(awk -v x="$sa" -v y="$sb" 'BEGIN { if (x < 0.05 || y < 0.05) print "-"; else printf "%.1fx", x / y }')"
          same="DIFFERENT"
          [ "$(digest "$a/$name/$n")" = "$(digest "$b/$name/$n")" ] && same="same"
        fi
        printf "%8s %10s %9s %10s %9s %7s  %s\n" "$n" "$sa" "$ma" "$sb" "$mb" "$sp" "$same"
      else
        printf "%8s %10s %9s\n" "$n" "$sa" "$ma"
      fi
    done
    if [ -n "$b" ]; then
      echo "   exponent: before $(fit "$pa"), after $(fit "$pb")"
    else
      echo "   exponent: $(fit "$pa")"
    fi
  done < <(series)
}

case "${1:-}" in
  run)
    bin="$(cd "${2:?BIN_DIR}" && pwd)"
    mkdir -p "${3:?OUT_DIR}"
    out="$(cd "$3" && pwd)"
    limit="${4:-600}"
    jobs="${5:-3}"
    echo "$limit" > "$out/limit"
    if [ ! -x /usr/bin/time ]; then
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time
    fi
    export -f run_series input
    export out bin limit vmem_kb here
    # the inputs first, so that parallel series never write the same file
    while read -r name kind prog opt sizes; do
      for n in $sizes; do input "$kind" "$n" > /dev/null; done
    done < <(series)
    series | xargs -P "$jobs" -L 1 bash -c 'run_series "$@"' _
    table "$out"
    ;;
  table)
    table "${2:?OUT_DIR}" "${3:-}"
    ;;
  *)
    sed -n '2,/^set /p' "$0" | sed '$d'
    exit 2
    ;;
esac
