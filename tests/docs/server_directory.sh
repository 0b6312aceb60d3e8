#!/usr/bin/env bash
# The tables of the server directory on the pages against an install of
# the build: each page's table (the one whose first column is "folder")
# names every folder of the install and no other, and each file of the
# install's bin/, dll/, include/ and function/ is named in its folder's row,
# as each file the row names is there.
#
#   server_directory.sh BUILD PAGE...
set -uo pipefail
build=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.out" 2>&1 || {
  echo "FAIL: the install: $(cat "$work/install.out")"
  exit 1
}
folders=$(cd "$prefix" && ls -d */ | tr -d / | sort)
failures=0
for page in "$@"; do
  # The rows of the table: "folder|the rest of the row".
  rows=$(awk '
    /^\| folder \|/ { table = 1; next }
    table && /^\|---/ { next }
    table && /^\| `[A-Za-z]+\/` \|/ { split($0, cell, "|"); gsub(/[` \/]/, "", cell[2]); print cell[2] "|" $0; next }
    table { table = 0 }
  ' "$page")
  named=$(cut -d'|' -f1 <<<"$rows" | sort)
  if [[ "$named" != "$folders" ]]; then
    echo "FAIL $page: the table names the folders" $named "; the install has" $folders
    failures=$((failures + 1))
  fi
  while IFS='|' read -r folder row; do
    [[ -d "$prefix/$folder" ]] || continue
    if [[ $folder != INCLUDE ]]; then
      for file in $(cd "$prefix/$folder" && ls); do
        if [[ "$row" != *"\`$file\`"* ]]; then
          echo "FAIL $page: the row of $folder/ does not name $file"
          failures=$((failures + 1))
        fi
      done
    fi
    for file in $(grep -oE '`[A-Za-z0-9_.]+\.(so|o|h|BAS)`' <<<"$row" | tr -d '`'); do
      if [[ ! -e "$prefix/$folder/$file" ]]; then
        echo "FAIL $page: $folder/ holds no $file"
        failures=$((failures + 1))
      fi
    done
  done <<<"$rows"
done
exit $((failures > 0))
