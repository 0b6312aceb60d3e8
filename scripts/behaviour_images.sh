#!/usr/bin/env bash
# Saves the image of every behaviour test that compiles, as fuzz seeds (a
# program that compiles and yet gives no image stops the script), and adds
# the damaged images the fuzz targets found, kept in tests/data/images:
#   OUT/object/NAME.bof     the test host's object file (fuzz_object_file)
#   OUT/program/NAME.image  its buffers, the object file's magic left out
#                           (fuzz_program_image)
#   OUT/module/NAME.image   the same without the program header buffer, one
#                           module image (fuzz_image_reader)
# Usage: scripts/behaviour_images.sh HOST OUT   (HOST: a built tq5_testhost)
set -euo pipefail
host=$1
out=$2
top="$(dirname "$0")/.."
mkdir -p "$out/object" "$out/program" "$out/module"

# The module image of a program image: the first buffer is the program
# header, its 32-bit length, then its bytes.
module_of() {
  local length
  length=$(od -An -tu4 -N4 "$1" | tr -d ' ')
  tail -c +$((4 + length + 1)) "$1" >"$2"
}

for program in "$top"/tests/behaviour/*.bas; do
  name=$(basename "$program" .bas)
  object="$out/object/$name.bof"
  status=0
  "$host" --save-image "$object" "$program" >/dev/null 2>&1 || status=$?
  # The test host's status 2: the program does not compile.
  if [ "$status" -eq 2 ]; then
    rm -f "$object"
    continue
  fi
  if [ "$status" -ne 0 ]; then
    echo "$name compiles but gives no image (status $status)" >&2
    exit 1
  fi
  # The object file's 5-byte magic, then the buffers.
  tail -c +6 "$object" >"$out/program/$name.image"
  module_of "$out/program/$name.image" "$out/module/$name.image"
done

for found in "$top"/tests/data/images/*.image; do
  name=found_$(basename "$found" .image)
  cp "$found" "$out/program/$name.image"
  { printf 'QUNDA'; cat "$found"; } >"$out/object/$name.bof"
  module_of "$found" "$out/module/$name.image"
done
