#!/bin/bash
# Lays out the fallback web site from the build's output:
#   OUT/skins/NAME.jpg, OUT/library/NAME.mp3   the published files (hard links where possible)
#   OUT/nginx/wavorn-site.conf                  the nginx server block, for the host of BASE
# usage: layout.sh --dist DIST --out OUT --base https://host/ [--cert FILE --key FILE]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dist="" out="" base="" cert="" key=""
while (($#)); do
  case "$1" in
    --dist) dist=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    --cert) cert=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    *) echo "layout.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
if [[ -z $dist || -z $out || -z $base ]]; then
  echo "usage: layout.sh --dist DIST --out OUT --base https://host/ [--cert FILE --key FILE]" >&2
  exit 2
fi
if [[ ! $base =~ ^https://([A-Za-z0-9.-]+)(:[0-9]+)?/$ ]]; then
  echo "layout.sh: base address must be https://host/ (got '$base')" >&2
  exit 2
fi
host=${BASH_REMATCH[1]}
port=${BASH_REMATCH[2]#:}
for sub in skins library; do
  if [[ ! -d $dist/$sub ]]; then
    echo "layout.sh: $dist/$sub does not exist; build first" >&2
    exit 2
  fi
done
cert=${cert:-/etc/ssl/wavorn/$host.crt}
key=${key:-/etc/ssl/wavorn/$host.key}

# paths nginx cannot be given: it reads a "$" as a variable, even in quotes, and no line break goes into the file
check_path() {  # option, path
  if [[ $2 == *[$'\n$']* ]]; then
    echo "layout.sh: $1: nginx cannot take a path holding a line break or \"\$\" (got '$2')" >&2
    exit 2
  fi
}
where=$out
[[ $out == /* ]] || where=$PWD/$out  # the folder a relative OUT names
check_path --out "$where"
check_path --cert "$cert"
check_path --key "$key"

# a path as one nginx word: as it is when it holds only plain characters, else in double quotes with
# its backslashes and double quotes escaped
nginx_word() {
  if [[ $1 =~ ^[A-Za-z0-9_./:@%+,=~-]+$ ]]; then
    printf '%s' "$1"
  else
    local w=${1//'\'/'\\'}
    printf '"%s"' "${w//'"'/'\"'}"
  fi
}

mkdir -p "$out"
out=$(cd "$out" && pwd)
next=$(mktemp -d "$out/.layout.XXXXXX")
trap 'rm -rf "$next"' EXIT

# only finished files: the generators' temporary files start with a dot
publish() {  # folder, pattern
  mkdir -p "$next/$1"
  local files=()
  shopt -s nullglob
  files=("$dist/$1"/$2)
  shopt -u nullglob
  ((${#files[@]})) || return 0
  cp -l "${files[@]}" "$next/$1/" 2>/dev/null || cp -p "${files[@]}" "$next/$1/"
}
publish skins '[a-z0-9]*.jpg'
publish library '[a-z0-9]*.mp3'

mkdir -p "$next/nginx"
# every @NAME@ of the template replaced by its word, in one pass: a path may hold "@KEY@" itself
declare -A words=([LISTEN]=${port:-443} [SERVER_NAME]=$host [ROOT]=$(nginx_word "$out")
  [CERT]=$(nginx_word "$cert") [KEY]=$(nginx_word "$key"))
conf=""
IFS= read -r -d '' rest <"$here/nginx-site.conf.in" || true
while [[ $rest =~ @([A-Z_]+)@ ]]; do
  conf+=${rest%%"${BASH_REMATCH[0]}"*}${words[${BASH_REMATCH[1]}]}
  rest=${rest#*"${BASH_REMATCH[0]}"}
done
printf '%s' "$conf$rest" >"$next/nginx/wavorn-site.conf"

# swap the new layout in
for sub in skins library nginx; do
  rm -rf "$out/$sub"
  mv "$next/$sub" "$out/$sub"
done
echo "site: $(ls "$out/skins" | wc -l) photos, $(ls "$out/library" | wc -l) tracks in $out"
