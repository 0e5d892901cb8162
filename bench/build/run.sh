#!/bin/bash
# Build benchmark: the whole tree from clean in a build folder of its own, timed by phase (tools and photos,
# the 150 programs, the 782 tracks), against one program compiled and linked alone in the same run; bytes per program against
# a static program that does nothing; page bytes against the 29,896 to 39,951 bytes the pages are expected to
# measure; and page load to first frame in headless Chromium for an edition of each page kind, against a blank page
# served the same way.
#
#   bench/build/run.sh [BUILD_DIR]   JOBS (nproc), LOADS per page (15)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "$root/build")
work=$build/bench-build
jobs=${JOBS:-$(nproc)}
export LOADS=${LOADS:-15}

rm -rf "$work"
mkdir -p "$work"
cd "$root"
now() { date +%s.%N; }
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

t0=$(now)
cmake -S "$root" -B "$work/tree" -DDIST_DIR="$work/dist" >"$work/configure.log"
t1=$(now)
cmake --build "$work/tree" -j "$jobs" --target assemble skins >"$work/tools.log"
t2=$(now)
mapfile -t programs <"$work/tree/editions/programs.txt"
cmake --build "$work/tree" -j "$jobs" --target programs >"$work/programs.log"
t3=$(now)
cmake --build "$work/tree" -j "$jobs" --target library >"$work/library.log"
t4=$(now)

# the peer: one program compiled and linked alone, without the build system
t5=$(now)
g++ -std=c++20 -O2 -static -s -I"$work/tree/editions/029" "$root/server/player.cpp" -o "$work/one-program"
t6=$(now)

echo "== build from clean, $jobs jobs =="
printf '%-34s %8s s\n' "configure" "$(secs "$t0" "$t1")"
printf '%-34s %8s s\n' "tools and 100 photos" "$(secs "$t1" "$t2")"
printf '%-34s %8s s   (goal under 60 s)\n' "${#programs[@]} programs" "$(secs "$t2" "$t3")"
printf '%-34s %8s s   (goal under 180 s)\n' "track library" "$(secs "$t3" "$t4")"
one=$(secs "$t5" "$t6")
all=$(secs "$t2" "$t3")
printf '%-34s %8s s   (%s programs take %s times one)\n' "one program, g++ alone (peer)" "$one" "${#programs[@]}" \
  "$(ratio "$all" "$one")"

# bytes per program against a static program of nothing
printf 'int main(){return 0;}\n' >"$work/empty.cpp"
g++ -std=c++20 -O2 -static -s "$work/empty.cpp" -o "$work/empty"
empty=$(stat -c %s "$work/empty")
sizes=$(for p in "${programs[@]}"; do stat -c %s "$work/dist/bin/$p"; done | sort -n)
smallest=$(head -n1 <<<"$sizes")
largest=$(tail -n1 <<<"$sizes")
over=$(awk '$1 >= 1048576' <<<"$sizes" | wc -l)
echo "== bytes per program =="
printf 'smallest %d, largest %d (%d at or over 1 MiB); empty static program %d; largest / empty %s\n' \
  "$smallest" "$largest" "$over" "$empty" "$(ratio "$largest" "$empty")"

# page bytes against the expected range
pages=$(for p in "${programs[@]}"; do n=${p:7:3}; stat -c '%s' "$work/tree/editions/$n/page.html"; done | sort -n)
echo "== page bytes (expected 29,896 to 39,951) =="
small=$(head -n1 <<<"$pages")
large=$(tail -n1 <<<"$pages")
printf 'smallest %d (%s of 29,896), largest %d (%s of 39,951)\n' "$small" "$(ratio "$small" 29896)" \
  "$large" "$(ratio "$large" 39951)"

echo "== page load to first frame, median of $LOADS loads =="
DIST_DIR="$work/dist" node "$here/firstframe.mjs" player-001-vantrel player-002-moskiro player-029-dalvero \
  player-081-fontrela player-131-farstrel
