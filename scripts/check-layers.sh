#!/usr/bin/env bash
# Checks that every include of the product's code points down the layers:
# a folder includes only its own headers and those of lower layers, never a
# higher layer's nor a sibling's on its own level. Prints each include that
# breaks the rule and exits 1; exits 0 when there is none.
#
# In a git checkout only the files git tracks are the product's: a user's
# own sources saved in the checkout, and build folders, are not checked.
# Outside one (an unpacked copy) every file counts.
#
# Run from anywhere: scripts/check-layers.sh [top of the checkout]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"

# The layers, lowest first; folders on one line are siblings on one level.
# A new folder of the product gets its line here (the check fails until it
# has one).
levels=(
  "platform"
  "foundation"
  "winmodel"
  "values dbclient"
  "symbols"
  "compiler interpreter broker"
  "runtime calls"
  "engine"
  "adapter"
  "stubs helperlib window"
  "buildsvc builder"
  "host"
)
# Folders that are not part of the product's layers: they may include any
# layer.
outside="tests bench fuzz examples scripts docs INCLUDE build build-asan"

declare -A level
for i in "${!levels[@]}"; do
  for folder in ${levels[$i]}; do level[$folder]=$i; done
done

# The files of the product, one a line, relative to the top.
if [[ "$(git rev-parse --show-toplevel 2>/dev/null)" == "$(pwd -P)" ]]; then
  files=$(git ls-files)
else
  files=$(find . -type f ! -path './build/*' ! -path './build-*/*' | sed 's|^\./||')
fi

status=0
for folder in $(sed -n 's|/.*||p' <<<"$files" | sort -u); do
  [[ " $outside " == *" $folder "* || "$folder" == build-* || "$folder" == .* ]] && continue
  if [[ -z "${level[$folder]+x}" ]]; then
    echo "$folder/: a folder of no layer; give it a line in scripts/check-layers.sh"
    status=1
  fi
done
sources=()
while IFS= read -r file; do
  folder=${file%%/*}
  [[ "$file" == */* && -n "${level[$folder]+x}" && -f "$file" ]] || continue
  case "$file" in *.h | *.cpp | *.c | *.def | *.y) sources+=("$file") ;; esac
done <<<"$files"

# One pass over every quoted include of the layers' sources whose path starts with a folder name.
table=$(for folder in "${!level[@]}"; do echo "$folder ${level[$folder]}"; done)
grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "${sources[@]}" /dev/null |
  awk -v table="$table" '
    BEGIN {
      n = split(table, rows, "\n")
      for (i = 1; i <= n; i++) { split(rows[i], f, " "); level[f[1]] = f[2] }
    }
    {
      split($0, parts, ":"); file = parts[1]; line = parts[2]
      folder = file; sub(/\/.*/, "", folder)
      target = $0; sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
      if (target == folder || !(target in level)) next
      if (level[target] >= level[folder]) {
        kind = level[target] == level[folder] ? "sideways" : "up"
        printf "%s:%s: includes %s/ (%s: %s/ is on level %d, %s/ on %d)\n",
               file, line, target, kind, folder, level[folder], target, level[target]
        bad = 1
      }
    }
    END { exit bad }' || status=1
exit $status
