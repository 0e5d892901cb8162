#!/bin/bash
# Server benchmark: the player server against the minimal loop (loop.c: only the calls the server's design
# makes) and against nginx with one worker serving the same files from disk, side by side in one run.
# wrk with "Connection: close" at 1 and 4 connections on four routes: the page (35 KB), the embedded photo,
# a photo from the skins folder and a 3 MB track from the library folder. Each server is pinned to one core.
# Prints requests per second, p99 latency and the ratios, then the player's resident memory and start time.
#
# Each case is run ROUNDS times, the three servers taking turns, and the medians are compared, so that a
# burst of other work on the machine does not decide a ratio.
#
#   bench/server/run.sh [BUILD_DIR]   DURATION=seconds per run (2), ROUNDS (5), SERVER_CORE (1), WRK_CORES (2-5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd || echo "$root/build")
work=$build/bench-server
duration=${DURATION:-2}
rounds=${ROUNDS:-5}
server_core=${SERVER_CORE:-1}
wrk_cores=${WRK_CORES:-2-5}

missing=()
command -v wrk >/dev/null || missing+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || missing+=(nginx)
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

rm -rf "$work"
mkdir -p "$work"/{www/skins,www/library,logs,tmp}
cd "$work"

# ---- the files: a 35 KB page, a 60 KB embedded photo, a 60 KB photo and a 3 MB track on disk ----
head -c 27000 /dev/urandom | base64 -w 120 | head -c 35840 >page.html
head -c 61440 /dev/urandom >photo.jpg
head -c 61440 /dev/urandom >www/skins/wood-01.jpg
head -c 3145728 /dev/urandom >www/library/bench-track.mp3
cp page.html www/index.html
cp photo.jpg www/skins/stainless-04.jpg

# ---- the programs ----
cmake -DNAME=player-029-dalvero -DTHEME=nord -DSKIN=stainless-04 -DBASE=https://wavorn.example.org/ \
  -DPAGE=page.html -DPHOTO=photo.jpg -DOUT="$work/edition.h" -P "$root/tests/server/embed.cmake"
g++ -std=c++20 -O2 -Wall -Wextra -static -I"$work" "$root/server/player.cpp" -o player
gcc -std=c11 -O2 -Wall -Wextra -static "$here/loop.c" -o loop

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# starts a program pinned to the server core; its start line names the port
start_server() { # name, command...
  local name=$1; shift
  taskset -c "$server_core" "$@" >"$work/logs/$name.out" 2>"$work/logs/$name.err" &
  pids+=($!)
  eval "${name}_pid=$!"
  for _ in $(seq 100); do grep -q 'http://127.0.0.1:' "$work/logs/$name.out" && break; sleep 0.02; done
  eval "${name}_port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/logs/$name.out" | head -1 | cut -d: -f3)"
}

# the player finds the photo and the track in the first folder it tries; no xdg-open on its PATH
start_server player env PATH=/nonexistent WAVORN_SKINS_DIR="$work/www/skins" WAVORN_LIBRARY_DIR="$work/www/library" \
  "$work/player" --port 0
start_server loop ./loop 0 page.html photo.jpg stainless-04 www/skins www/library

nginx_port=$(free_port)
cat >nginx.conf <<EOF
worker_processes 1;
master_process off;
daemon off;
error_log $work/logs/nginx-error.log;
pid $work/logs/nginx.pid;
events { worker_connections 64; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  client_body_temp_path $work/tmp/body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  types { }
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    add_header Cache-Control "public, max-age=86400";
    location = / { default_type "text/html; charset=utf-8"; add_header Cache-Control "no-cache"; try_files /index.html =404; }
    location /skins/ { default_type image/jpeg; }
    location /library/ { default_type audio/mpeg; }
  }
}
EOF
taskset -c "$server_core" "$nginx_bin" -p "$work" -c "$work/nginx.conf" 2>logs/nginx.err &
pids+=($!)
for _ in $(seq 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $nginx_port), 0.1)" 2>/dev/null && break
  sleep 0.05
done

# ---- check the three agree on the bytes of each body ----
routes=(/ /skins/stainless-04.jpg /skins/wood-01.jpg /library/bench-track.mp3)
for r in "${routes[@]}"; do
  python3 - "$r" "$player_port" "$loop_port" "$nginx_port" <<'EOF'
import socket, sys
target, ports = sys.argv[1], sys.argv[2:]
bodies = []
for port in ports:
    s = socket.create_connection(("127.0.0.1", int(port)))
    s.sendall(f"GET {target} HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n".encode())
    data = b""
    while chunk := s.recv(1 << 20):
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    if not head.startswith(b"HTTP/1.1 200"):
        sys.exit(f"{target} on port {port}: {head[:40]!r}")
    bodies.append(body)
if len(set(bodies)) != 1:
    sys.exit(f"{target}: the servers answer different bodies")
EOF
done

# ---- the runs ----
results=$work/results.tsv
: >"$results"
for r in "${routes[@]}"; do
  for c in 1 4; do
    for name in $(for _ in $(seq "$rounds"); do echo player loop nginx; done); do
      port_var=${name}_port
      out=$(taskset -c "$wrk_cores" wrk -t1 -c"$c" -d"${duration}s" --latency -H 'Connection: close' \
        "http://127.0.0.1:${!port_var}$r")
      rps=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
      p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
      errors=$(grep -E 'Non-2xx|Socket errors' <<<"$out" | tr -s ' ' | tr '\n' ' ' || true)
      printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$r" "$c" "$name" "$rps" "$p99" "$errors" >>"$results"
    done
  done
done

# ---- system calls per request: strace counts them over 200 requests of each route (when strace is there) ----
calls=$work/calls.tsv
: >"$calls"
if command -v strace >/dev/null; then
  for r in "${routes[@]}"; do
    for name in player loop; do
      pid_var=${name}_pid port_var=${name}_port
      strace -c -o "$work/logs/strace-$name.txt" -p "${!pid_var}" 2>/dev/null &
      tracer=$!
      sleep 0.3
      python3 - "${!port_var}" "$r" <<'EOF'
import socket, sys
for _ in range(200):
    s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
    s.sendall(f"GET {sys.argv[2]} HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n".encode())
    while s.recv(1 << 20):
        pass
    s.close()
EOF
      sleep 0.1
      kill -INT "$tracer"
      wait "$tracer" 2>/dev/null || true
      total=$(awk '$NF == "total" {print $4}' "$work/logs/strace-$name.txt")
      printf '%s\t%s\t%s\n' "$r" "$name" "$total" >>"$calls"
    done
  done
fi

rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$player_pid/status")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$player_pid/status")

# ---- start time: from spawning the program to its start line, which follows listen ----
start_ms=$(python3 - "$work/player" <<'EOF'
import os, statistics, subprocess, sys, time
times = []
for _ in range(50):
    t0 = time.perf_counter()
    p = subprocess.Popen([sys.argv[1], "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         env={"PATH": "/nonexistent"})
    p.stdout.readline()
    times.append(time.perf_counter() - t0)
    p.kill()
    p.wait()
print(f"{statistics.median(times) * 1000:.2f}")
EOF
)

python3 - "$results" "$rss" "$hwm" "$start_ms" "$duration" "$calls" <<'EOF'
import statistics, sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
rss, hwm, start_ms, duration, calls_file = sys.argv[2:]
calls = {}
for line in open(calls_file):
    route, name, total = line.rstrip("\n").split("\t")
    calls[(route, name)] = int(total) / 200 if total.isdigit() else float("nan")

def ms(text):
    for unit, factor in (("us", 0.001), ("ms", 1.0), ("s", 1000.0)):
        if text.endswith(unit):
            return float(text[: -len(unit)]) * factor
    return float("nan")

runs = {}
for route, conns, name, rps, p99, errors in rows:
    runs.setdefault((route, conns, name), []).append((float(rps or "nan"), ms(p99 or "nan"), errors.strip()))
table = {key: (statistics.median(r[0] for r in rs), statistics.median(r[1] for r in rs),
               " ".join(r[2] for r in rs if r[2]))
         for key, rs in runs.items()}
rounds = len(next(iter(runs.values())))
print(f"\nserver benchmark: wrk, Connection: close, {duration}s per run, medians of {rounds} rounds, "
      "each server pinned to one core\n")
print(f"{'route':28} {'conn':>4} | {'player req/s':>12} {'p99 ms':>7} | {'loop req/s':>10} {'p99 ms':>7} | "
      f"{'nginx req/s':>11} {'p99 ms':>7} | {'vs loop':>7} {'vs nginx':>8}")
worst = float("inf")
for route in dict.fromkeys(r[0] for r in rows):
    for conns in ("1", "4"):
        p, l, n = (table[(route, conns, name)] for name in ("player", "loop", "nginx"))
        worst = min(worst, p[0] / l[0])
        print(f"{route:28} {conns:>4} | {p[0]:12.0f} {p[1]:7.2f} | {l[0]:10.0f} {l[1]:7.2f} | {n[0]:11.0f} "
              f"{n[1]:7.2f} | {p[0] / l[0]:6.2f}x {p[0] / n[0]:7.2f}x")
        for name, r in zip(("player", "loop", "nginx"), (p, l, n)):
            if r[2]:
                print(f"    {name}: {r[2]}")
print(f"\nlowest player/loop ratio: {worst:.2f}x (goal: at least 0.95x)")
if calls:
    print("system calls per request (strace over 200 requests):")
    for route in dict.fromkeys(r for r, _ in calls):
        print(f"    {route:28} player {calls[(route, 'player')]:5.2f}   loop {calls[(route, 'loop')]:5.2f}")
print(f"player resident memory after the runs: {int(rss)} kB; peak {int(hwm)} kB "
      f"(the peak holds the 3072 kB track buffer; goal: under 2048 kB apart from it)")
print(f"player start to listening (spawn to start line, median of 50): {start_ms} ms (goal: within 2 ms)")
EOF
