#!/usr/bin/env bash
# Saves the image of every behaviour test that compiles, as fuzz seeds (a
# program that compiles and yet gives no image stops the script):
#   OUT/program/NAME.image  the buffers of the test host's object file, its
#                           magic left out (fuzz_program_image)
#   OUT/module/NAME.image   the same without the program header buffer, one
#                           module image (fuzz_image_reader)
# Usage: scripts/behaviour_images.sh HOST OUT   (HOST: a built tq5_testhost)
set -euo pipefail
host=$1
out=$2
mkdir -p "$out/program" "$out/module"
for program in "$(dirname "$0")"/../tests/behaviour/*.bas; do
  name=$(basename "$program" .bas)
  image="$out/program/$name.image"
  status=0
  "$host" --save-image "$image.bof" "$program" >/dev/null 2>&1 || status=$?
  # The test host's status 2: the program does not compile.
  if [ "$status" -eq 2 ]; then
    rm -f "$image.bof"
    continue
  fi
  if [ "$status" -ne 0 ]; then
    echo "$name compiles but gives no image (status $status)" >&2
    exit 1
  fi
  # The object file's 5-byte magic, then the buffers.
  tail -c +6 "$image.bof" >"$image"
  rm -f "$image.bof"
  # The first buffer is the program header: its 32-bit length, then its bytes.
  length=$(od -An -tu4 -N4 "$image" | tr -d ' ')
  tail -c +$((4 + length + 1)) "$image" >"$out/module/$name.image"
done
