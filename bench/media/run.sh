#!/bin/bash
# Media benchmark: the skin painter and the track generator over their whole sets, in a scratch folder.
#   photos   all 100 painted in parallel (one process a core) and 10 one after another; bytes per file,
#            and the file against the raw 640 x 400 RGB bitmap (compression ratio)
#   tracks   the whole track list (the build's tracks.tsv, else 782 made-up lines) with JOBS threads (8, as
#            CI has), and 8 tracks on one thread; time for the set against the 3 minutes allowed, seconds
#            of music per second of work, bytes per file and per second of music. When the lame program is
#            there, one track is also encoded by it from decoded PCM, as the peer of encoding alone.
#
#   bench/media/run.sh [BUILD_DIR]   JOBS (8)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "$root/build")
jobs=${JOBS:-8}
skingen=$build/editions/skingen
trackgen=$build/editions/trackgen
for tool in "$skingen" "$trackgen"; do
  [[ -x $tool ]] || { echo "bench/media: $tool not built (make first)" >&2; exit 1; }
done
work=$build/bench-media
rm -rf "$work"
mkdir -p "$work"/{skins,skins1,library,library1}
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.${2:-2}f\", $1 }"; }
sizes() {  # folder, glob: min mean max
  find "$1" -name "$2" -printf '%s\n' | sort -n | awk '{ a[NR] = $1; s += $1 } END { printf "%d %d %d %d\n", NR, a[1], s / NR, a[NR] }'
}

echo "== photos"
t0=$(now)
"$skingen" --list | xargs -P "$(nproc)" -I{} "$skingen" {} "$work/skins/{}.jpg"
t1=$(now)
"$skingen" --list | head -10 | while read -r n; do "$skingen" "$n" "$work/skins1/$n.jpg"; done
t2=$(now)
read -r count min mean max < <(sizes "$work/skins" '*.jpg')
par=$(calc "$t1 - $t0") one=$(calc "($t2 - $t1) / 10" 3)
echo "photos: $count in ${par} s on $(nproc) cores; ${one} s per photo on one core (speed-up $(calc "$one * $count / $par" 1)x)"
echo "photo bytes: min $min, mean $mean, max $max (range 14336-102400); raw bitmap 768000 bytes, ratio $(calc "768000 / $mean" 1):1"

echo "== tracks"
list=$build/editions/tracks.tsv
if [[ ! -f $list ]]; then
  list=$work/tracks.tsv
  for i in $(seq 1 782); do printf 'bench-track-%03d.mp3\tBench Track %d\tThe Bench Band\n' "$i" "$i"; done >"$list"
fi
lines=$(grep -c . "$list")
t0=$(now)
"$trackgen" --jobs "$jobs" "$list" "$work/library" >/dev/null
t1=$(now)
head -8 "$list" >"$work/eight.tsv"
"$trackgen" --jobs 1 "$work/eight.tsv" "$work/library1" >/dev/null
t2=$(now)
t3=$(now)
"$trackgen" --jobs "$jobs" "$list" "$work/library" >/dev/null
t4=$(now)
read -r count min mean max < <(sizes "$work/library" '*.mp3')
set_s=$(calc "$t1 - $t0" 1) one=$(calc "($t2 - $t1) / 8" 3)
bytes=$(find "$work/library" -name '*.mp3' -printf '%s\n' | awk '{ s += $1 } END { print s }')
music=$(calc "($bytes) / 12000" 0)  # 96 kbit/s is 12000 bytes a second
echo "tracks: $count of $lines lines in ${set_s} s with $jobs threads ($(calc "$set_s / 180 * 100" 0)% of the 3 minutes allowed)"
echo "one track: ${one} s on one thread; about ${music} s of music, $(calc "$music / $set_s" 0) s of music per second with $jobs threads"
echo "track bytes: min $min, mean $mean, max $max; total $(calc "$bytes / 1048576" 0) MiB"
echo "nothing to do (all up to date): $(calc "$t4 - $t3" 3) s for $count tracks"
if command -v lame >/dev/null; then
  first=$(head -1 "$work/eight.tsv" | cut -f1)
  lame --quiet --decode "$work/library1/$first" "$work/peer.wav"
  p0=$(now)
  lame --quiet -b 96 -q 7 "$work/peer.wav" "$work/peer.mp3"
  p1=$(now)
  peer=$(calc "$p1 - $p0" 3)
  echo "peer: lame encodes the same track from PCM in ${peer} s; trackgen composes and encodes it in ${one} s ($(calc "$one / $peer" 2)x)"
fi
rm -rf "$work"
