#!/bin/bash
# Installs a small fixture dist into temporary DESTDIRs and checks the tree; then the real install-all
# target of the build tree, against what dist holds.
# usage: install.sh SOURCE_DIR BUILD_DIR DIST_DIR
set -euo pipefail
src=$1 build=$2 dist=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mode() { stat -c %a "$1"; }

fake=$work/dist
mkdir -p "$fake/bin" "$fake/skins" "$fake/library"
printf '#!/bin/sh\necho hi\n' >"$fake/bin/player-029-dalvero"
chmod 700 "$fake/bin/player-029-dalvero"
printf 'photo' >"$fake/skins/wood-01.jpg"
printf 'photo2' >"$fake/skins/bark-05.jpg"
printf 'track' >"$fake/library/no-9-groove-the-wavorn-house-band.mp3"
printf 'unfinished' >"$fake/library/.trackgen-1-0.tmp"
chmod 600 "$fake/skins/wood-01.jpg"

# 1. DESTDIR and PREFIX given
DESTDIR=$work/stage PREFIX=/opt/wavorn cmake -DDIST_DIR="$fake" -P "$src/site/install.cmake" >/dev/null
want="opt/wavorn/bin/player-029-dalvero
usr/share/tunecrate/library/no-9-groove-the-wavorn-house-band.mp3
usr/share/tunecrate/skins/bark-05.jpg
usr/share/tunecrate/skins/wood-01.jpg"
got=$(cd "$work/stage" && find . -type f | sed 's|^\./||' | sort)
[[ $got == "$want" ]] || fail "installed tree:"$'\n'"$got"
[[ $(mode "$work/stage/opt/wavorn/bin/player-029-dalvero") == 755 ]] || fail "program mode"
[[ $(mode "$work/stage/usr/share/tunecrate/skins/wood-01.jpg") == 644 ]] || fail "photo mode"
cmp -s "$fake/library/no-9-groove-the-wavorn-house-band.mp3" \
  "$work/stage/usr/share/tunecrate/library/no-9-groove-the-wavorn-house-band.mp3" || fail "track bytes"
[[ $("$work/stage/opt/wavorn/bin/player-029-dalvero") == hi ]] || fail "program runs"

# 2. default PREFIX is /usr/local; a relative DESTDIR is taken from the source folder given
mkdir -p "$work/top"
env -u PREFIX DESTDIR=rel cmake -DDIST_DIR="$fake" -DSOURCE_DIR="$work/top" -P "$src/site/install.cmake" >/dev/null
[[ -x $work/top/rel/usr/local/bin/player-029-dalvero ]] || fail "default prefix /usr/local"
[[ -f $work/top/rel/usr/share/tunecrate/skins/bark-05.jpg ]] || fail "relative DESTDIR"

# 3. nothing built: a clear error, non-zero, nothing installed
if out=$(DESTDIR=$work/none cmake -DDIST_DIR="$work/nowhere" -P "$src/site/install.cmake" 2>&1); then
  fail "install from a missing dist succeeded"
fi
grep -q 'does not exist; build first' <<<"$out" || fail "message: $out"
[[ ! -e $work/none ]] || fail "files written without a dist"
if DESTDIR=$work/rel2 PREFIX=usr cmake -DDIST_DIR="$fake" -P "$src/site/install.cmake" >/dev/null 2>&1; then
  fail "relative PREFIX accepted"
fi

# 4. DESTDIR and PREFIX are taken whole; a backslash, which file() would read as a folder separator, is
#    refused before anything is written
DESTDIR="$work/odd/st age 'one';#2" PREFIX='/opt/wav "orn" & co' cmake -DDIST_DIR="$fake" -P "$src/site/install.cmake" \
  >/dev/null
got=$(cd "$work/odd" && find . -type f | sed 's|^\./||' | sort)
want="st age 'one';#2/opt/wav \"orn\" & co/bin/player-029-dalvero
st age 'one';#2/usr/share/tunecrate/library/no-9-groove-the-wavorn-house-band.mp3
st age 'one';#2/usr/share/tunecrate/skins/bark-05.jpg
st age 'one';#2/usr/share/tunecrate/skins/wood-01.jpg"
[[ $got == "$want" ]] || fail "installed tree, odd folders:"$'\n'"$got"
for setting in "DESTDIR=$work/back\\slash" 'PREFIX=/opt/back\slash'; do
  if out=$(env DESTDIR="$work/back" "$setting" cmake -DDIST_DIR="$fake" -P "$src/site/install.cmake" 2>&1); then
    fail "accepted: $setting"
  fi
  grep -q "install: ${setting%%=*} must not hold a backslash" <<<"$out" || fail "message: $out"
  [[ ! -e $work/back ]] || fail "$setting: files written"
done

# 5. the build tree's target, with DESTDIR and PREFIX from the environment as `make install` passes them
DESTDIR=$work/real PREFIX=/usr cmake --build "$build" --target install-all >/dev/null
for sub in skins library; do
  a=$(cd "$dist/$sub" && ls | grep -v '^\.' | sort)
  b=$(cd "$work/real/usr/share/tunecrate/$sub" && ls | sort)
  [[ $a == "$b" ]] || fail "install-all: $sub differs from $dist/$sub"
done
a=$(cd "$dist/bin" && ls | sort)
b=$(cd "$work/real/usr/bin" && ls | sort)
[[ $a == "$b" ]] || fail "install-all: bin differs from $dist/bin"
echo "install: all checks passed"
