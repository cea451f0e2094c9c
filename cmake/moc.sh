#!/usr/bin/env bash
# The moc that AUTOMOC runs (see lean_moc.cmake): Qt's own, without the folders DROPPED (a list
# separated by colons) on its include path. Run as: moc.sh MOC DROPPED ARGUMENTS...
set -euo pipefail
moc=$1
IFS=: read -r -a dropped <<<"$2"
shift 2
args=()
for arg in "$@"; do
  keep=1
  for dir in "${dropped[@]}"; do
    [ "$arg" = "-I$dir" ] && keep=0 && break
  done
  [ "$keep" = 1 ] && args+=("$arg")
done
exec "$moc" "${args[@]}"
