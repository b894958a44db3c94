#!/usr/bin/env bash
# Installs the Debian packages Moravel needs to build, run and test.
# Idempotent: packages already present are not touched, and apt is only
# consulted when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libx11-dev
  libglib2.0-dev openbox xdotool x11-utils
  clang libclang-rt-14-dev
  strace
  parallel slurmctld slurmd slurm-client munge
)
# Only for bench/arena_vs_enki, the reference of the arena's speed: a failed
# install leaves that one benchmark out and nothing else.
OPTIONAL=(libenki-dev)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

optional_missing=()
for p in "${OPTIONAL[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    optional_missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ ${#optional_missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present."
  exit 0
fi

echo "install-deps: installing ${missing[*]} ${optional_missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ${#optional_missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -q --no-install-recommends "${optional_missing[@]}" ||
    echo "install-deps: ${optional_missing[*]} could not be installed; bench/arena_vs_enki will be skipped."
fi
