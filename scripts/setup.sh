#!/usr/bin/env bash
# Installs what the build needs and builds Release into build/.
# Sourced by test.sh and run-example.sh; safe to run again.
set -euo pipefail

TORVEX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TORVEX_JOBS="$(nproc 2>/dev/null || echo 2)"

torvex_install() {
  local pkgs=(cmake g++ make libqhull-dev gemmi-dev tao-pegtl-dev zlib1g-dev libgtest-dev
    libbenchmark-dev python3-matplotlib libopenmpi-dev openmpi-bin pybind11-dev python3-pybind11
    python3-numpy python3-pandas python3-pytest python3-mdanalysis python3-gemmi
    python3-setuptools python3-pip libjs-three chromium python3-pil)
  local missing=()
  for p in "${pkgs[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  fi
}

# torvex_build DIR [cmake options...]
torvex_build() {
  local dir="$1"; shift
  cmake -S "$TORVEX_ROOT" -B "$TORVEX_ROOT/$dir" "$@" >/dev/null
  cmake --build "$TORVEX_ROOT/$dir" -j "$TORVEX_JOBS"
}
