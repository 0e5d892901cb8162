#!/usr/bin/env python3
"""Black-box tests of the player server: the real program on free loopback ports, raw HTTP bytes.

Usage: test_server.py PROGRAM [unittest names...]
The fixture program is edition 029 (player-029-dalvero, theme nord, default skin stainless-04) with the
fixture page and photo of tests/server/fixture and the fallback base address given by FALLBACK (env).
"""
import os
import select
import shutil
import signal
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = None  # set from argv
FALLBACK = os.environ.get("FALLBACK", "https://fallback.test/")
SANITIZED = os.environ.get("SANITIZED") == "1"

NAME = "player-029-dalvero"
THEME = "nord"
SKIN = "stainless-04"
PAGE = open(os.path.join(HERE, "fixture", "page.html"), "rb").read()
PHOTO = open(os.path.join(HERE, "fixture", "skin.jpg"), "rb").read()

THEMES = ("github-dark one-dark dracula monokai tokyo-night catppuccin-mocha nord solarized-dark gruvbox-dark "
          "github-light catppuccin-latte solarized-light flower toy hot-pink boy-blue muscle-car candy rainbow "
          "vintage-radio")
MATERIALS = ("cement rust wood plants vinyl stainless sand marble leather carbon brick granite slate copper brass "
             "denim paper glass water bark").split()
SKINS = " ".join(f"{m}-{i:02d}" for m in MATERIALS for i in range(1, 6))

HELP = (f"Usage: {NAME} [--theme NAME] [--skin NAME] [--port N] [--geometry WxH] [--fullscreen] "
        f"[--verbose|--quiet] [--version]\nThemes (20): {THEMES}\nSkins (100 real photos): {SKINS}\n"
        f"Default skin: {SKIN} (embedded)\n")
VERSION = f"{NAME} 2.1.0 (WAVORN native standalone, 100 real-photo skins, real-MP3 playlist library)\n"
NO_LOGGING = "logging N/A: live audio player\n"
NOT_FOUND = b"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"

SAN_ENV = {
    "ASAN_OPTIONS": "allocator_may_return_null=1:detect_leaks=1:abort_on_error=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}


def ok_answer(content_type, body, cache="public, max-age=86400"):
    return (b"HTTP/1.1 200 OK\r\nContent-Type: " + content_type.encode() + b"\r\nContent-Length: "
            + str(len(body)).encode() + b"\r\nCache-Control: " + cache.encode() + b"\r\nConnection: close\r\n\r\n"
            + body)


def redirect(path):
    return (b"HTTP/1.1 302 Found\r\nLocation: " + FALLBACK.encode() + path.encode()
            + b"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")


def partial(body, first, size, content_type="audio/mpeg"):
    return (b"HTTP/1.1 206 Partial Content\r\nContent-Type: " + content_type.encode() + b"\r\nContent-Range: bytes "
            + f"{first}-{first + len(body) - 1}/{size}".encode() + b"\r\nContent-Length: " + str(len(body)).encode()
            + b"\r\nCache-Control: public, max-age=86400\r\nConnection: close\r\n\r\n" + body)


def unsatisfiable(size):
    return (b"HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + str(size).encode()
            + b"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")


HUGE = 8 << 40  # bytes of a sparse file that no buffer can hold

PAGE_ANSWER = ok_answer("text/html; charset=utf-8", PAGE, cache="no-cache")  # editions share one address
PHOTO_ANSWER = ok_answer("image/jpeg", PHOTO)


def hint(port, skin):
    return (f"screenshot: open http://127.0.0.1:{port}/?demo&skin={skin} and capture, "
            "or see screenshot.png in repo\n")


def start_line(port, theme=THEME, skin=SKIN):
    return f"{NAME} playing at http://127.0.0.1:{port}/?demo&theme={theme}&skin={skin} (Ctrl-C to stop)\n"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def unwritable(output):
    """A descriptor that takes no output: "/dev/full", or "gone" for a pipe whose reader has gone."""
    if output != "gone":
        return os.open(output, os.O_WRONLY)
    read_end, write_end = os.pipe()
    os.close(read_end)
    return write_end


def run(args, env=None, timeout=10):
    """Runs the program to its end; returns (status, stdout, stderr) as text."""
    full_env = {"PATH": "/nonexistent", **SAN_ENV, **(env or {})}
    p = subprocess.run([PROGRAM, *args], capture_output=True, env=full_env, timeout=timeout,
                       stdin=subprocess.DEVNULL)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


class Server:
    """One running program, started on a free port (unless args name one), in its own session."""

    def __init__(self, args=("--port", "0"), env=None, cwd=None, path="/nonexistent", program=None):
        full_env = {"PATH": path, **SAN_ENV, **(env or {})}
        self.proc = subprocess.Popen([program or PROGRAM, *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=full_env, cwd=cwd, start_new_session=True)
        self.line = self._read_line(10)
        marker = "http://127.0.0.1:"
        at = self.line.find(marker)
        if at < 0:
            out, err = self.stop()
            raise AssertionError(f"no start line: {self.line + out!r} {err!r}")
        self.port = int(self.line[at + len(marker):].split("/", 1)[0])

    def _read_line(self, timeout):
        data = b""
        end = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while not data.endswith(b"\n") and time.monotonic() < end:
            if select.select([fd], [], [], 0.1)[0]:
                chunk = os.read(fd, 4096)
                if not chunk:
                    break
                data += chunk
        return data.decode()

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        """Stops the program and its opener; returns (further stdout, stderr)."""
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        out, err = self.proc.communicate(timeout=10)
        return out.decode(), err.decode()

    def pid(self):
        return self.proc.pid


class ServerCase(unittest.TestCase):
    """A test case that holds servers and checks, at its end, that each is still running and said nothing."""

    def setUp(self):
        self.servers = []
        self.tmp = tempfile.mkdtemp(prefix="server-test-")

    def tearDown(self):
        for s in self.servers:
            was_alive = s.alive()
            status = s.proc.returncode
            out, err = s.stop()
            if SANITIZED:  # a refused allocation is reported, and is expected where a file cannot be sized
                err = "".join(line for line in err.splitlines(True)
                              if "WARNING: AddressSanitizer failed to allocate" not in line)
            self.assertTrue(was_alive, f"server ended with status {status}: {err}")
            self.assertEqual(out, "", "output after the start line")
            self.assertEqual(err, "", "standard error")
        shutil.rmtree(self.tmp, ignore_errors=True)

    def server(self, args=("--port", "0"), **kw):
        s = Server(args, **kw)
        self.servers.append(s)
        return s

    def folder(self, *parts, files=None):
        """Makes a folder under the test's temp dir, with files {name: bytes}; returns its path."""
        path = os.path.join(self.tmp, *parts)
        os.makedirs(path, exist_ok=True)
        for name, data in (files or {}).items():
            with open(os.path.join(path, name), "wb") as f:
                f.write(data)
        return path


def exchange(port, data, timeout=15, shutdown=False):
    """Sends raw bytes on a new connection and reads until the server closes it."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        if data:
            s.sendall(data)
        if shutdown:
            s.shutdown(socket.SHUT_WR)
        chunks = []
        while True:
            try:
                chunk = s.recv(1 << 16)
            except ConnectionResetError:
                break
            if not chunk:
                break
            chunks.append(chunk)
        return b"".join(chunks)


def get(port, target, method="GET", timeout=15):
    request = f"{method} {target} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode("latin-1")
    return exchange(port, request, timeout=timeout)


# ---- command line -------------------------------------------------------------------------------------


class Options(ServerCase):
    def test_ending_options(self):
        # (arguments, status, standard output, standard error)
        cases = [
            (["--help"], 0, HELP, ""),
            (["--version"], 0, VERSION, ""),
            (["--theme"], 0, THEMES + "\n", ""),
            (["--theme", "-x"], 0, THEMES + "\n", ""),
            (["--theme", "--help"], 0, THEMES + "\n", ""),
            (["--skin"], 0, SKINS + "\n", ""),
            (["--skin", "-"], 0, SKINS + "\n", ""),
            (["--theme", "bogus", "--help"], 0, HELP, ""),
            (["--skin", "wood-01", "--help"], 0, HELP, ""),
            (["--help", "--logging"], 0, HELP, ""),
            (["--version", "--bogus"], 0, VERSION, ""),
            (["--skin", "wood-01", "--port", "9000", "--screenshot"], 0, hint(9000, "wood-01"), ""),
            (["--screenshot", "--port", "9000"], 0, hint(8765, SKIN), ""),
            (["--screenshots"], 0, hint(8765, SKIN), ""),
            (["--skin=bogus", "--port", "-7", "--screenshot=x"], 0, hint(-7, "bogus"), ""),
            (["--logging"], 2, "", NO_LOGGING),
            (["--interval"], 2, "", NO_LOGGING),
            (["--logging", "--help"], 2, "", NO_LOGGING),
            (["--port"], 2, "", "unknown option --port\n"),
            (["--theme=nord", "--port"], 2, "", "unknown option --port\n"),
            (["--geometry", "800x600"], 2, "", "unknown option 800x600\n"),
            (["-h"], 2, "", "unknown option -h\n"),
            (["--"], 2, "", "unknown option --\n"),
            (["--HELP"], 2, "", "unknown option --HELP\n"),
            (["--themes"], 2, "", "unknown option --themes\n"),
            (["--skin-x"], 2, "", "unknown option --skin-x\n"),
            (["--fullscreen=1"], 2, "", "unknown option --fullscreen=1\n"),
            ([""], 2, "", "unknown option \n"),
            (["--theme=-dracula"], 2, "", f"invalid theme -dracula\nThemes (20): {THEMES}\n"),
            (["--theme="], 2, "", f"invalid theme \nThemes (20): {THEMES}\n"),
            (["--theme", ""], 2, "", f"invalid theme \nThemes (20): {THEMES}\n"),
            (["--theme", "nord solarized-dark"], 2, "", f"invalid theme nord solarized-dark\nThemes (20): {THEMES}\n"),
            (["--theme=nor"], 2, "", f"invalid theme nor\nThemes (20): {THEMES}\n"),
            (["--theme=ord"], 2, "", f"invalid theme ord\nThemes (20): {THEMES}\n"),
            (["--theme=Nord"], 2, "", f"invalid theme Nord\nThemes (20): {THEMES}\n"),
            (["--theme=vintage-radio "], 2, "", f"invalid theme vintage-radio \nThemes (20): {THEMES}\n"),
            (["--skin="], 2, "", f"invalid skin \nSkins (100): {SKINS}\n"),
            (["--skin", ""], 2, "", f"invalid skin \nSkins (100): {SKINS}\n"),
            (["--skin=wood"], 2, "", f"invalid skin wood\nSkins (100): {SKINS}\n"),
            (["--skin=Wood-01"], 2, "", f"invalid skin Wood-01\nSkins (100): {SKINS}\n"),
            (["--skin", "wood-01 wood-02"], 2, "", f"invalid skin wood-01 wood-02\nSkins (100): {SKINS}\n"),
            (["--skin=bark-05-"], 2, "", f"invalid skin bark-05-\nSkins (100): {SKINS}\n"),
            (["--theme=bogus", "--skin=bogus"], 2, "", f"invalid theme bogus\nThemes (20): {THEMES}\n"),
            (["--theme=bogus", "--port", "70000"], 2, "", f"invalid theme bogus\nThemes (20): {THEMES}\n"),
            (["--port", "65536"], 2, "", "invalid port 65536\n"),
            (["--port", "-1"], 2, "", "invalid port -1\n"),
            (["--port", " 99999x"], 2, "", "invalid port  99999x\n"),
            (["--port", "99999999999999999999"], 2, "", "invalid port 99999999999999999999\n"),
            (["--port", "80", "--port", "70000"], 2, "", "invalid port 70000\n"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                self.assertEqual(run(args), (status, out, err))

    def test_start_line(self):
        port, other_port = free_port(), free_port()
        # (arguments, theme and skin announced, port announced: None for the one bound)
        cases = [
            (["--port", "0"], THEME, SKIN, None),
            (["--port", "0", "--theme", "nord", "--theme", "dracula"], "dracula", SKIN, None),
            (["--theme=catppuccin-mocha", "--skin=stainless-01", "--geometry=800x600", "--geometry",
              "--fullscreen", "--verbose", "--quiet", "--port", "0"], "catppuccin-mocha", "stainless-01", None),
            (["--skin", "wood-01", "--skin", "bark-05", "--port", "0"], THEME, "bark-05", None),
            (["--port", "--help"], THEME, SKIN, None),
            (["--port", "0x50"], THEME, SKIN, None),
            (["--port", str(port)], THEME, SKIN, port),
            (["--port", f" +{other_port}abc"], THEME, SKIN, other_port),
        ]
        for args, theme, skin, announced in cases:
            with self.subTest(args=args):
                s = self.server(args)
                self.assertEqual(s.line, start_line(announced or s.port, theme, skin))
                self.assertEqual(get(s.port, "/"), PAGE_ANSWER)

    def test_every_list_entry_and_no_piece_of_one(self):
        # a valid theme and skin let the validation reach the port, which is refused
        port_refused = (2, "", "invalid port 70000\n")
        for option, names, message in [("--theme", THEMES, "invalid theme %s\nThemes (20): " + THEMES + "\n"),
                                        ("--skin", SKINS, "invalid skin %s\nSkins (100): " + SKINS + "\n")]:
            for name in names.split():
                with self.subTest(option=option, name=name):
                    self.assertEqual(run([option, name, "--port", "70000"]), port_refused)
                    for piece in (name[1:], name[:-1]):
                        self.assertEqual(run([f"{option}={piece}", "--port", "70000"]), (2, "", message % piece))
            first, second, last = names.split()[0], names.split()[1], names.split()[-1]
            for piece in (f"{first} {second}", first + " ", " " + last, names, first.upper(), "-"):
                with self.subTest(option=option, piece=piece):
                    self.assertEqual(run([f"{option}={piece}"]), (2, "", message % piece))

    def test_text_that_cannot_be_written(self):
        ending = [["--help"], ["--version"], ["--theme"], ["--skin", "--port"], ["--screenshot"]]
        # (standard output, the reason)
        outputs = [("/dev/full", "No space left on device"), ("gone", "Broken pipe")]
        for args in ending:
            for output, reason in outputs:
                with self.subTest(args=args, output=output):
                    out = unwritable(output)
                    try:
                        p = subprocess.run([PROGRAM, *args], stdin=subprocess.DEVNULL, stdout=out,
                                           stderr=subprocess.PIPE, env={"PATH": "/nonexistent", **SAN_ENV}, timeout=10)
                    finally:
                        os.close(out)
                    self.assertEqual((p.returncode, p.stderr.decode()), (1, f"write error: {reason}\n"))

    def test_bind_failure(self):
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            port = taken.getsockname()[1]
            self.assertEqual(run(["--port", str(port)]), (1, "", "bind: Address already in use\n"))


class Opener(ServerCase):
    FAKE = """#!/bin/sh
log="$OPENER_LOG"
{ echo "$#"; for a in "$@"; do echo "$a"; done; grep SigIgn /proc/$$/status
  for fd in /proc/$$/fd/*; do readlink "$fd"; done; } > "$log.tmp"
mv "$log.tmp" "$log"
echo opener-noise; echo opener-noise >&2
[ -n "$OPENER_SLEEP" ] && sleep "$OPENER_SLEEP"
exit 0
"""

    def fake_opener(self):
        bin_dir = self.folder("bin", files={"xdg-open": self.FAKE.encode()})
        os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
        return bin_dir + ":/usr/bin:/bin"

    def wait_for(self, path, timeout=10):
        end = time.monotonic() + timeout
        while not os.path.exists(path) and time.monotonic() < end:
            time.sleep(0.02)
        with open(path) as f:
            return f.read().splitlines()

    def test_opens_the_page_address(self):
        log = os.path.join(self.tmp, "opened")
        s = self.server(["--port", "0", "--theme", "gruvbox-dark", "--skin", "wood-03"], path=self.fake_opener(),
                        env={"OPENER_LOG": log})
        lines = self.wait_for(log)
        self.assertEqual(lines[:2], ["1", f"http://127.0.0.1:{s.port}/?demo&theme=gruvbox-dark&skin=wood-03"])
        ignored = int(lines[2].split()[1], 16)
        self.assertFalse(ignored & 1 << (signal.SIGPIPE - 1), "the opener is given SIGPIPE as the program was")
        fds = lines[3:]
        self.assertFalse([fd for fd in fds if fd.startswith("socket:")], f"opener holds a socket: {fds}")
        self.assertIn("/dev/null", fds)  # its output is discarded (checked again by tearDown)
        self.assertEqual(get(s.port, "/"), PAGE_ANSWER)

    def test_server_does_not_wait_for_the_opener(self):
        log = os.path.join(self.tmp, "opened")
        start = time.monotonic()
        s = self.server(path=self.fake_opener(), env={"OPENER_LOG": log, "OPENER_SLEEP": "30"})
        self.assertEqual(get(s.port, "/skins/stainless-04.jpg"), PHOTO_ANSWER)
        self.assertLess(time.monotonic() - start, 10)
        self.wait_for(log)

    def test_no_arguments(self):
        log = os.path.join(self.tmp, "opened")
        try:
            s = self.server((), path=self.fake_opener(), env={"OPENER_LOG": log})
        except AssertionError as e:
            if "bind: Address already in use" in str(e):
                self.skipTest("port 8765 is taken")
            raise
        self.assertEqual(s.line, start_line(8765))
        self.assertEqual(self.wait_for(log)[:2], ["1", f"http://127.0.0.1:8765/?demo&theme={THEME}&skin={SKIN}"])

    def test_missing_opener(self):
        s = self.server(path="/nonexistent")
        self.assertEqual(s.line, start_line(s.port))
        self.assertEqual(get(s.port, "/"), PAGE_ANSWER)


class Streams(ServerCase):
    """Start-up with a standard descriptor closed, or with a start line that cannot be written."""

    def setUp(self):
        super().setUp()
        self.run_dir = self.folder("run")
        self.folder("run", "library", files={"a.mp3": b"track a"})

    def serving(self, port, **streams):
        """Starts the program on port with the given streams; returns it once the port accepts connections (the
        probing connection sends nothing)."""
        kw = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.PIPE, **streams}
        p = subprocess.Popen([PROGRAM, "--port", str(port)], cwd=self.run_dir, start_new_session=True,
                             env={"PATH": "/nonexistent", **SAN_ENV}, **kw)

        def stop():
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
            p.communicate(timeout=10)

        self.addCleanup(stop)
        end = time.monotonic() + 10
        while time.monotonic() < end and p.poll() is None:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                return p
            except ConnectionRefusedError:
                time.sleep(0.02)
        self.fail(f"not serving: status {p.poll()}")

    def assert_serves(self, p, port):
        for target, answer in [("/", PAGE_ANSWER), (f"/skins/{SKIN}.jpg", PHOTO_ANSWER),
                               ("/library/a.mp3", ok_answer("audio/mpeg", b"track a"))]:
            self.assertEqual(get(port, target), answer, target)
        self.assertIsNone(p.poll(), "the program ended")

    def test_closed_standard_descriptor(self):
        for fd in (0, 1, 2):
            with self.subTest(closed=fd):
                port = free_port()
                p = self.serving(port, preexec_fn=lambda: os.close(fd), stderr=subprocess.DEVNULL)
                self.assert_serves(p, port)
                # the closed one was opened on /dev/null; no socket or file took it
                self.assertEqual(os.readlink(f"/proc/{p.pid}/fd/{fd}"), "/dev/null")
                sockets = [int(n) for n in os.listdir(f"/proc/{p.pid}/fd")
                           if os.readlink(f"/proc/{p.pid}/fd/{n}").startswith("socket:")]
                self.assertTrue(sockets and min(sockets) > 2, sockets)

    def test_start_line_that_cannot_be_written(self):
        for output in ("/dev/full", "gone"):
            with self.subTest(output=output):
                out = unwritable(output)
                port = free_port()
                try:
                    p = self.serving(port, stdout=out)
                finally:
                    os.close(out)
                self.assert_serves(p, port)
                os.killpg(p.pid, signal.SIGTERM)
                self.assertEqual(p.communicate(timeout=10)[1], b"", "standard error")


# ---- routes -------------------------------------------------------------------------------------------


class Routes(ServerCase):
    def setUp(self):
        super().setUp()
        # a skin that no folder holds (the install folder included) and one held by a local folder
        installed = "/usr/share/tunecrate/skins"
        self.missing = next(n for n in SKINS.split()
                            if n != SKIN and not os.path.exists(f"{installed}/{n}.jpg"))
        run_dir = self.folder("run")
        self.folder("run", "skins", files={"wood-01.jpg": b"wood photo", f"{SKIN}.jpg": b"not the embedded one"})
        self.folder("run", "library", files={"a.mp3": b"track a", "..mp3": b"dots"})
        self.s = self.server(cwd=run_dir, env={"WAVORN_SKINS_DIR": self.folder("empty"),
                                               "WAVORN_LIBRARY_DIR": self.folder("empty")})

    def test_page_route(self):
        targets = ["/", "/?demo&theme=nord&skin=wood-01", "/index.html", "/favicon.ico", "/skins", "/library",
                   "/SKINS/wood-01.jpg", "/Skins/wood-01.jpg", "/LIBRARY/a.mp3", "http://127.0.0.1/skins/wood-01.jpg",
                   "skins/wood-01.jpg", "//skins/wood-01.jpg", "/x/../skins/wood-01.jpg", "/%73kins/wood-01.jpg"]
        for target in targets:
            with self.subTest(target=target):
                self.assertEqual(get(self.s.port, target), PAGE_ANSWER)
        for method in ["POST", "HEAD", "DELETE", "BREW"]:
            with self.subTest(method=method):
                self.assertEqual(get(self.s.port, "/", method), PAGE_ANSWER)
                self.assertEqual(get(self.s.port, "/skins/wood-01.jpg", method), ok_answer("image/jpeg", b"wood photo"))
        for raw in [b"", b"GET", b"GET\r\n\r\n", b" \t\r\n ", b"\0GET /skins/wood-01.jpg HTTP/1.1\r\n\r\n"]:
            with self.subTest(raw=raw):
                self.assertEqual(exchange(self.s.port, raw, shutdown=True), PAGE_ANSWER)

    def test_skins_route(self):
        wood = ok_answer("image/jpeg", b"wood photo")
        cases = [
            ("/skins/wood-01.jpg", wood),
            ("/skins/wood-01", wood),
            ("/skins/wood-01.jpg?v=2", wood),
            ("/skins/wood-01.jpgx", wood),
            ("/skins/wood-01.jpg.jpg", wood),
            ("/skins/wood-01?v=2", NOT_FOUND),
            ("/skins/wood", NOT_FOUND),
            ("/skins/Wood-01.jpg", NOT_FOUND),
            ("/skins/wood-01.png", NOT_FOUND),
            ("/skins/wood-01%20.jpg", NOT_FOUND),
            ("/skins/../skins/wood-01.jpg", NOT_FOUND),
            ("/skins/", NOT_FOUND),
            ("/skins/.jpg", NOT_FOUND),
            ("/skins/" + "wood-01" * 40, NOT_FOUND),
            (f"/skins/{SKIN}.jpg", PHOTO_ANSWER),
            (f"/skins/{SKIN}", PHOTO_ANSWER),
            (f"/skins/{self.missing}.jpg", redirect(f"skins/{self.missing}.jpg")),
            (f"/skins/{self.missing}.jpg?v=1", redirect(f"skins/{self.missing}.jpg")),
        ]
        for target, answer in cases:
            with self.subTest(target=target):
                self.assertEqual(get(self.s.port, target), answer)
        # second word on a later line
        self.assertEqual(exchange(self.s.port, b"GET\r\n/skins/wood-01.jpg\r\n\r\n"), wood)

    def test_every_skin_of_the_list(self):
        installed = "/usr/share/tunecrate/skins"
        for name in SKINS.split():
            if name == SKIN:
                answer = PHOTO_ANSWER
            elif name == "wood-01":
                answer = ok_answer("image/jpeg", b"wood photo")
            elif os.path.exists(f"{installed}/{name}.jpg"):
                continue
            else:
                answer = redirect(f"skins/{name}.jpg")
            with self.subTest(name=name):
                self.assertEqual(get(self.s.port, f"/skins/{name}.jpg"), answer)

    def test_embedded_photo_whatever_the_chosen_skin(self):
        s = self.server(["--port", "0", "--skin", "wood-01"], cwd=os.path.join(self.tmp, "run"))
        self.assertEqual(get(s.port, f"/skins/{SKIN}.jpg"), PHOTO_ANSWER)

    def test_library_route(self):
        cases = [
            ("/library/a.mp3", ok_answer("audio/mpeg", b"track a")),
            ("/library/a.mp3?t=10", ok_answer("audio/mpeg", b"track a")),
            ("/library/..mp3", ok_answer("audio/mpeg", b"dots")),
            ("/library/b-2.mp3", redirect("library/b-2.mp3")),
            ("/library/b-2.mp3?t=1&x=/y", redirect("library/b-2.mp3")),
            ("/library/.mp3", NOT_FOUND),
            ("/library/", NOT_FOUND),
            ("/library/?a.mp3", NOT_FOUND),
            ("/library/A.mp3", NOT_FOUND),
            ("/library/a.MP3", NOT_FOUND),
            ("/library/a_b.mp3", NOT_FOUND),
            ("/library/a%20b.mp3", NOT_FOUND),
            ("/library/sub/a.mp3", NOT_FOUND),
            ("/library/../library/a.mp3", NOT_FOUND),
            ("/library/a.mp3.part", NOT_FOUND),
            ("/library/a.mp3#x", NOT_FOUND),
            ("/library/\xe9.mp3", NOT_FOUND),
            ("/library/" + "a" * 251 + ".mp3", redirect("library/" + "a" * 251 + ".mp3")),
            ("/library/" + "a" * 252 + ".mp3", NOT_FOUND),  # cut to 255 bytes: no longer ends in .mp3
        ]
        for target, answer in cases:
            with self.subTest(target=target):
                self.assertEqual(get(self.s.port, target), answer)

    def test_long_and_partial_targets(self):
        port = self.s.port
        # the target counts with its first 511 bytes: the name lies past them
        self.assertEqual(get(port, "/" + "x" * 510 + "/skins/wood-01.jpg"), PAGE_ANSWER)
        self.assertEqual(get(port, "/skins/wood-01.jpg?" + "v" * 600), ok_answer("image/jpeg", b"wood photo"))
        self.assertEqual(get(port, "/library/" + "c" * 498 + ".mp3"), NOT_FOUND)
        # only what the first receive delivers counts
        with socket.create_connection(("127.0.0.1", port), timeout=10) as c:
            c.sendall(b"GET /skins/wood")
            answer = c.recv(1 << 16)
            self.assertEqual(answer, NOT_FOUND)

    def test_one_request_per_connection(self):
        two = b"GET / HTTP/1.1\r\n\r\nGET /skins/wood-01.jpg HTTP/1.1\r\n\r\n"
        self.assertEqual(exchange(self.s.port, two), PAGE_ANSWER)
        two = b"GET /skins/nope.jpg HTTP/1.1\r\n\r\nGET / HTTP/1.1\r\n\r\n"
        self.assertEqual(exchange(self.s.port, two), NOT_FOUND)

    def test_long_fallback_base(self):
        """A base address of 304 bytes and a track name of 255 bytes still make a whole redirect."""
        long_program = os.environ.get("LONG_BASE_PROGRAM")
        if not long_program:
            self.skipTest("no long-base program")
        base = os.environ["LONG_BASE"]
        self.assertEqual(len(base), 304)
        s = self.server(cwd=self.tmp, program=long_program)
        name = "t" * 251 + ".mp3"
        self.assertEqual(get(s.port, "/library/" + name),
                         (f"HTTP/1.1 302 Found\r\nLocation: {base}library/{name}\r\n"
                          "Content-Length: 0\r\nConnection: close\r\n\r\n").encode())
        self.assertEqual(get(s.port, "/skins/bark-05.jpg"),
                         (f"HTTP/1.1 302 Found\r\nLocation: {base}skins/bark-05.jpg\r\n"
                          "Content-Length: 0\r\nConnection: close\r\n\r\n").encode())


class Ranges(ServerCase):
    """Byte ranges of a track that a folder holds; everything else answers as without a Range line."""

    SIZE = 1000

    def setUp(self):
        super().setUp()
        self.track = os.urandom(self.SIZE)
        run_dir = self.folder("run")
        self.folder("run", "library", files={"t.mp3": self.track, "empty.mp3": b""})
        self.folder("run", "skins", files={"wood-01.jpg": b"wood photo"})
        self.s = self.server(cwd=run_dir, env={"WAVORN_LIBRARY_DIR": self.folder("empty")})

    def ask(self, lines, target="/library/t.mp3", method="GET", body=b"", shutdown=False):
        head = f"{method} {target} HTTP/1.1\r\nHost: 127.0.0.1\r\n{lines}\r\n".encode("latin-1")
        return exchange(self.s.port, head + body, shutdown=shutdown)

    def test_range_forms(self):
        t, n = self.track, self.SIZE
        whole = ok_answer("audio/mpeg", t)
        top = (1 << 64) - 1
        # (header lines, answer)
        cases = [
            ("", whole),
            ("Range: bytes=0-9\r\n", partial(t[0:10], 0, n)),
            ("Range: bytes=10-\r\n", partial(t[10:], 10, n)),
            ("Range: bytes=0-\r\n", partial(t, 0, n)),
            ("Range: bytes=999-999\r\n", partial(t[999:], 999, n)),
            ("Range: bytes=990-5000\r\n", partial(t[990:], 990, n)),  # cut at the end
            (f"Range: bytes=0-{top}\r\n", partial(t, 0, n)),
            ("Range: bytes=-10\r\n", partial(t[-10:], n - 10, n)),
            ("Range: bytes=-1000\r\n", partial(t, 0, n)),
            ("Range: bytes=-5000\r\n", partial(t, 0, n)),
            ("Range: bytes=007-008\r\n", partial(t[7:9], 7, n)),
            ("range: bytes=5-6\r\n", partial(t[5:7], 5, n)),
            ("RANGE:bytes=5-6\r\n", partial(t[5:7], 5, n)),
            ("Range: \t bytes=5-6 \t\r\n", partial(t[5:7], 5, n)),
            ("Range: Bytes=5-6\r\n", partial(t[5:7], 5, n)),
            ("Cookie: a=1\r\nRange: bytes=5-6\r\nAccept: */*\r\n", partial(t[5:7], 5, n)),
            # the file cannot satisfy these
            ("Range: bytes=1000-\r\n", unsatisfiable(n)),
            ("Range: bytes=1000-2000\r\n", unsatisfiable(n)),
            (f"Range: bytes={top}-\r\n", unsatisfiable(n)),
            ("Range: bytes=-0\r\n", unsatisfiable(n)),
            # ignored: the whole file
            ("Range: bytes=5-4\r\n", whole),
            ("Range: bytes=0-1,5-6\r\n", whole),
            ("Range: bytes=0-1, 5-6\r\n", whole),
            ("Range: bytes=0-1,\r\n", whole),
            ("Range: items=0-1\r\n", whole),
            ("Range: bytes 0-1\r\n", whole),
            ("Range: bytes = 0-1\r\n", whole),
            ("Range: bytes=0 - 1\r\n", whole),
            ("Range: bytes=+1-2\r\n", whole),
            ("Range: bytes=1-+2\r\n", whole),
            ("Range: bytes=-1-2\r\n", whole),
            ("Range: bytes=--1\r\n", whole),
            ("Range: bytes=-\r\n", whole),
            ("Range: bytes=\r\n", whole),
            ("Range: bytes=1\r\n", whole),
            ("Range: bytes=a-b\r\n", whole),
            ("Range: bytes=0x10-\r\n", whole),
            ("Range:\r\n", whole),
            (f"Range: bytes={top + 1}-\r\n", whole),
            (f"Range: bytes=0-{top + 1}\r\n", whole),
            (f"Range: bytes=-{top + 1}\r\n", whole),
            ("Range: bytes=" + "9" * 40 + "-\r\n", whole),
            ("Range: bytes=0-9\r\nRange: bytes=0-9\r\n", whole),  # two Range lines
            # not a Range line of the header
            ("Cookie: a=1; Range: bytes=0-9\r\n", whole),
            ("X-Range: bytes=0-9\r\n", whole),
            ("Ranges: bytes=0-9\r\n", whole),
            ("Range : bytes=0-9\r\n", whole),
            ("X-Note: a\r\n Range: bytes=0-9\r\n", whole),  # a continuation of the line before
            ("\r\nRange: bytes=0-9\r\n", whole),  # after the blank line that ends the header
        ]
        for lines, answer in cases:
            with self.subTest(lines=lines):
                self.assertEqual(self.ask(lines), answer)

    def test_where_ranges_apply(self):
        t, n = self.track, self.SIZE
        ask = lambda target, lines="Range: bytes=0-3\r\n": self.ask(lines, target)
        cases = [
            (ask("/library/t.mp3?t=10"), partial(t[:4], 0, n)),
            (self.ask("Range: bytes=0-3\r\n", method="HEAD"), partial(t[:4], 0, n)),
            (ask("/library/empty.mp3"), unsatisfiable(0)),
            (ask("/library/empty.mp3", "Range: bytes=-1\r\n"), unsatisfiable(0)),
            (ask("/library/empty.mp3", "Range: bytes=0-0\r\n"), unsatisfiable(0)),
            (ask("/library/empty.mp3", "Range: bytes=1-0\r\n"), ok_answer("audio/mpeg", b"")),
            (ask("/library/none.mp3"), redirect("library/none.mp3")),
            (ask("/library/none.mp3", "Range: bytes=5000-\r\n"), redirect("library/none.mp3")),
            (ask("/library/BAD.mp3"), NOT_FOUND),
            (ask("/"), PAGE_ANSWER),
            (ask("/skins/wood-01.jpg"), ok_answer("image/jpeg", b"wood photo")),
            (ask(f"/skins/{SKIN}.jpg"), PHOTO_ANSWER),
            (ask("/skins/wood-02.jpg"), redirect("skins/wood-02.jpg")),
        ]
        for number, (got, answer) in enumerate(cases):
            with self.subTest(case=number):
                self.assertEqual(got, answer)

    def test_range_outside_the_header(self):
        whole = ok_answer("audio/mpeg", self.track)
        body = b"Range: bytes=0-9\r\n"
        self.assertEqual(self.ask(f"Content-Length: {len(body)}\r\n", method="POST", body=body), whole)
        # a second request on the connection is never read
        second = b"GET /library/t.mp3 HTTP/1.1\r\nRange: bytes=0-9\r\n\r\n"
        self.assertEqual(self.ask("", body=second), whole)
        # a line that the one receive cut, without its end, is not taken
        cut = b"GET /library/t.mp3 HTTP/1.1\r\nRange: bytes=0-9"
        self.assertEqual(exchange(self.s.port, cut, shutdown=True), whole)
        # bare line feeds end lines too
        self.assertEqual(exchange(self.s.port, b"GET /library/t.mp3 HTTP/1.1\nRange: bytes=2-3\n\n"),
                         partial(self.track[2:4], 2, self.SIZE))


# ---- folder search ------------------------------------------------------------------------------------


class Folders(ServerCase):
    """The folders: env (the variable's value), run/skins and run/library (current folder), skins and
    library under the parent of run."""

    def setUp(self):
        super().setUp()
        self.run_dir = self.folder("run")

    def start(self, **env):
        return self.server(cwd=self.run_dir, env=env)

    def test_search_order(self):
        self.folder("env", files={"wood-01.jpg": b"env", "a.mp3": b"env"})
        self.folder("run", "skins", files={"wood-01.jpg": b"cwd", "wood-02.jpg": b"cwd"})
        self.folder("skins", files={"wood-01.jpg": b"parent", "wood-02.jpg": b"parent", "wood-03.jpg": b"parent"})
        self.folder("run", "library", files={"a.mp3": b"cwd", "b.mp3": b"cwd"})
        self.folder("library", files={"a.mp3": b"parent", "b.mp3": b"parent", "c.mp3": b"parent"})
        env_dir = os.path.join(self.tmp, "env")
        jpg = lambda body: ok_answer("image/jpeg", body)
        mp3 = lambda body: ok_answer("audio/mpeg", body)
        # (environment, target, answer)
        cases = [
            ({"WAVORN_SKINS_DIR": env_dir}, "/skins/wood-01.jpg", jpg(b"env")),
            ({"WAVORN_SKINS_DIR": env_dir}, "/skins/wood-02.jpg", jpg(b"cwd")),
            ({"WAVORN_SKINS_DIR": env_dir}, "/skins/wood-03.jpg", jpg(b"parent")),
            ({}, "/skins/wood-01.jpg", jpg(b"cwd")),
            ({"WAVORN_SKINS_DIR": self.tmp + "/nowhere"}, "/skins/wood-01.jpg", jpg(b"cwd")),
            ({"WAVORN_LIBRARY_DIR": env_dir}, "/skins/wood-01.jpg", jpg(b"cwd")),
            ({"WAVORN_LIBRARY_DIR": env_dir}, "/library/a.mp3", mp3(b"env")),
            ({"WAVORN_LIBRARY_DIR": env_dir}, "/library/b.mp3", mp3(b"cwd")),
            ({"WAVORN_LIBRARY_DIR": env_dir}, "/library/c.mp3", mp3(b"parent")),
            ({"WAVORN_SKINS_DIR": env_dir}, "/library/a.mp3", mp3(b"cwd")),
            ({}, "/library/c.mp3?t=3", mp3(b"parent")),
            ({"WAVORN_LIBRARY_DIR": env_dir}, "/library/zz-none.mp3", redirect("library/zz-none.mp3")),
        ]
        for env, target, answer in cases:
            with self.subTest(env=env, target=target):
                s = self.start(**env)
                self.assertEqual(get(s.port, target), answer)

    def test_empty_variable_means_root(self):
        # with the empty value the first path is /<name>; neither of these names lies in the root folder
        self.folder("run", "library", files={"a.mp3": b"cwd"})
        s = self.start(WAVORN_LIBRARY_DIR="", WAVORN_SKINS_DIR="")
        self.assertEqual(get(s.port, "/library/a.mp3"), ok_answer("audio/mpeg", b"cwd"))
        self.assertEqual(get(s.port, "/library/zz-none.mp3"), redirect("library/zz-none.mp3"))
        # a relative value: the empty value is not the current folder
        self.folder("run", files={"b.mp3": b"here"})
        self.assertEqual(get(s.port, "/library/b.mp3"), redirect("library/b.mp3"))
        t = self.start(WAVORN_LIBRARY_DIR=".")
        self.assertEqual(get(t.port, "/library/b.mp3"), ok_answer("audio/mpeg", b"here"))

    def test_found_at_each_request(self):
        s = self.start()
        self.assertEqual(get(s.port, "/library/late.mp3"), redirect("library/late.mp3"))
        self.folder("run", "library", files={"late.mp3": b"v1"})
        self.assertEqual(get(s.port, "/library/late.mp3"), ok_answer("audio/mpeg", b"v1"))
        self.folder("run", "library", files={"late.mp3": b"version 2"})
        self.assertEqual(get(s.port, "/library/late.mp3"), ok_answer("audio/mpeg", b"version 2"))
        os.unlink(os.path.join(self.run_dir, "library", "late.mp3"))
        self.assertEqual(get(s.port, "/library/late.mp3"), redirect("library/late.mp3"))

    def test_file_sizes(self):
        binary = bytes(range(256)) * 4096 + b"\0tail"
        self.folder("run", "library", files={"empty.mp3": b"", "big.mp3": binary})
        self.folder("run", "skins", files={"wood-04.jpg": b""})
        s = self.start()
        self.assertEqual(get(s.port, "/library/empty.mp3"), ok_answer("audio/mpeg", b""))
        self.assertEqual(get(s.port, "/skins/wood-04.jpg"), ok_answer("image/jpeg", b""))
        self.assertEqual(get(s.port, "/library/big.mp3"), ok_answer("audio/mpeg", binary))

    def test_entries_that_are_no_files_are_passed_over(self):
        """A FIFO, a folder or a device named like the file counts as missing: the next folder answers, or the
        redirect. Opening a FIFO never waits for a writer."""
        env_dir = self.folder("env")
        for name in ("a.mp3", "wood-01.jpg"):
            os.mkfifo(os.path.join(env_dir, name))
        os.mkdir(os.path.join(env_dir, "b.mp3"))
        os.mkdir(os.path.join(env_dir, "wood-02.jpg"))
        os.symlink("/dev/null", os.path.join(env_dir, "c.mp3"))
        os.symlink("/dev/zero", os.path.join(env_dir, "wood-03.jpg"))
        self.folder("run", "library", files={"a.mp3": b"cwd a", "b.mp3": b"cwd b", "c.mp3": b"cwd c"})
        self.folder("run", "skins", files={"wood-01.jpg": b"cwd 1", "wood-02.jpg": b"cwd 2", "wood-03.jpg": b"cwd 3"})
        none_dir = self.folder("none")  # holds only entries that are no files
        os.mkfifo(os.path.join(none_dir, "d.mp3"))
        os.mkdir(os.path.join(self.run_dir, "library", "d.mp3"))
        with socket.socket(socket.AF_UNIX) as unix:
            unix.bind(os.path.join(self.run_dir, "library", "e.mp3"))
            s = self.start(WAVORN_LIBRARY_DIR=env_dir, WAVORN_SKINS_DIR=env_dir)
            t = self.start(WAVORN_LIBRARY_DIR=none_dir)
            cases = [
                (s, "/library/a.mp3", ok_answer("audio/mpeg", b"cwd a")),
                (s, "/library/b.mp3", ok_answer("audio/mpeg", b"cwd b")),
                (s, "/library/c.mp3", ok_answer("audio/mpeg", b"cwd c")),
                (s, "/library/a.mp3", ok_answer("audio/mpeg", b"cwd a")),  # the FIFO still holds nothing up
                (s, "/skins/wood-01.jpg", ok_answer("image/jpeg", b"cwd 1")),
                (s, "/skins/wood-02.jpg", ok_answer("image/jpeg", b"cwd 2")),
                (s, "/skins/wood-03.jpg", ok_answer("image/jpeg", b"cwd 3")),
                (t, "/library/d.mp3", redirect("library/d.mp3")),
                (t, "/library/e.mp3", redirect("library/e.mp3")),
                (s, "/", PAGE_ANSWER),
            ]
            for server, target, answer in cases:
                with self.subTest(target=target):
                    self.assertEqual(get(server.port, target, timeout=10), answer)

    def test_file_whose_buffer_cannot_be_had_gets_no_answer(self):
        # a sparse file far larger than memory: nothing is sent and later folders are not tried; a range of it
        # costs only its own bytes
        with open("/proc/sys/vm/overcommit_memory") as f:
            if f.read().strip() == "1" and not SANITIZED:
                self.skipTest("memory is overcommitted without a check: the buffer would be had")
        env_dir = self.folder("env")
        try:
            with open(os.path.join(env_dir, "huge.mp3"), "wb") as f:
                f.truncate(HUGE)
        except OSError:
            self.skipTest("no sparse file of 8 TiB here")
        self.folder("run", "library", files={"huge.mp3": b"cwd"})
        s = self.start(WAVORN_LIBRARY_DIR=env_dir)
        self.assertEqual(get(s.port, "/library/huge.mp3"), b"")
        self.assertEqual(exchange(s.port, b"GET /library/huge.mp3 HTTP/1.1\r\nRange: bytes=-4\r\n\r\n"),
                         partial(b"\0" * 4, HUGE - 4, HUGE))
        self.assertEqual(get(s.port, "/"), PAGE_ANSWER)

    @unittest.skipIf(os.geteuid() == 0, "root reads every file")
    def test_file_that_does_not_open_is_passed_over(self):
        env_dir = self.folder("env", files={"a.mp3": b"env"})
        os.chmod(os.path.join(env_dir, "a.mp3"), 0)
        self.folder("run", "library", files={"a.mp3": b"cwd"})
        s = self.start(WAVORN_LIBRARY_DIR=env_dir)
        self.assertEqual(get(s.port, "/library/a.mp3"), ok_answer("audio/mpeg", b"cwd"))

    def test_paths_tried_in_order(self):
        """The files opened, in order, as the system sees them: every folder of the list until one opens."""
        strace = shutil.which("strace")
        if not strace or subprocess.run([strace, "-o", os.devnull, "true"], capture_output=True).returncode:
            self.skipTest("no strace that may trace")
        env_dir = self.folder("env", files={"b.mp3": b"env"})
        self.folder("run", "library", files={"c.mp3": b"cwd"})
        long_dir = "/" + "d" * (1023 - len("/long.mp3"))  # folder/long.mp3 would be 1024 bytes
        installed = "/usr/share/tunecrate"
        # (environment, target, paths opened, answer)
        cases = [
            ({"WAVORN_SKINS_DIR": ""}, "/skins/zz-none.jpg", None, None),  # not in the list: nothing opened
            ({"WAVORN_SKINS_DIR": ""}, "/skins/wood-01.jpg",
             ["/wood-01.jpg", "skins/wood-01.jpg", "../skins/wood-01.jpg", f"{installed}/skins/wood-01.jpg"],
             redirect("skins/wood-01.jpg")),
            ({}, "/skins/wood-02.jpg",
             ["skins/wood-02.jpg", "../skins/wood-02.jpg", f"{installed}/skins/wood-02.jpg"],
             redirect("skins/wood-02.jpg")),
            ({"WAVORN_SKINS_DIR": env_dir}, f"/skins/{SKIN}.jpg", [], PHOTO_ANSWER),
            ({"WAVORN_LIBRARY_DIR": env_dir}, "/library/a.mp3?t=1",
             [f"{env_dir}/a.mp3", "library/a.mp3", "../library/a.mp3", f"{installed}/library/a.mp3"],
             redirect("library/a.mp3")),
            ({"WAVORN_LIBRARY_DIR": env_dir}, "/library/b.mp3", [f"{env_dir}/b.mp3"],
             ok_answer("audio/mpeg", b"env")),
            ({"WAVORN_LIBRARY_DIR": env_dir}, "/library/c.mp3", [f"{env_dir}/c.mp3", "library/c.mp3"],
             ok_answer("audio/mpeg", b"cwd")),
            ({"WAVORN_LIBRARY_DIR": long_dir}, "/library/long.mp3",
             ["library/long.mp3", "../library/long.mp3", f"{installed}/library/long.mp3"],
             redirect("library/long.mp3")),
        ]
        for number, (env, target, paths, answer) in enumerate(cases):
            with self.subTest(env=env, target=target):
                trace = os.path.join(self.tmp, f"trace-{number}")
                s = self.server(["-o", trace, "-e", "trace=open,openat", PROGRAM, "--port", "0"], program=strace,
                                cwd=self.run_dir, env=env)
                mark = os.path.getsize(trace)  # what start-up opened
                got = get(s.port, target)
                with open(trace) as f:
                    f.seek(mark)
                    opened = [line.split('"')[1] for line in f if '"' in line]
                last = paths[-1] if paths else ""
                if last.startswith(installed) and os.path.exists(last):  # an installed file ends the search
                    kind = "image/jpeg" if last.endswith(".jpg") else "audio/mpeg"
                    answer = ok_answer(kind, open(last, "rb").read())
                self.assertEqual(opened, paths or [])
                self.assertEqual(got, answer or NOT_FOUND)

    def test_path_that_does_not_fit_is_not_cut(self):
        name = "long-" + "n" * 91 + ".mp3"  # 100 bytes
        self.folder("run", "library", files={name: b"cwd"})

        def env_dir_of_length(length):
            # a real folder whose path has the given length
            path = os.path.join(self.tmp, f"e{length}")
            while len(path) < length - 200:
                path = os.path.join(path, "d" * 150)
            path = os.path.join(path, "f" * (length - len(path) - 1))
            os.makedirs(path, exist_ok=True)
            return path

        # (path length of folder/name, answer)
        for total, answer in [(1023, b"env"), (1024, b"cwd"), (1100, b"cwd")]:
            with self.subTest(total=total):
                folder = env_dir_of_length(total - 1 - len(name))
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(b"env")
                cut = (folder + "/" + name)[:1023]
                if cut != folder + "/" + name:  # the file a cut path would name
                    with open(cut, "wb") as f:
                        f.write(b"cut")
                s = self.start(WAVORN_LIBRARY_DIR=folder)
                self.assertEqual(get(s.port, "/library/" + name), ok_answer("audio/mpeg", answer))


# ---- robustness ---------------------------------------------------------------------------------------

TRACK_20MB = 20 * 1024 * 1024


def status(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise KeyError(field)


class Robustness(ServerCase):
    def setUp(self):
        super().setUp()
        lib = self.folder("run", "library")
        with open(os.path.join(lib, "big.mp3"), "wb") as f:
            f.truncate(TRACK_20MB)
        self.folder("run", "library", files={"small.mp3": os.urandom(200_000)})
        self.folder("run", "skins", files={"wood-01.jpg": b"wood"})
        self.s = self.server(cwd=self.folder("run"))

    def test_reset_in_the_middle_of_a_track(self):
        for _ in range(3):
            c = socket.create_connection(("127.0.0.1", self.s.port), timeout=10)
            c.sendall(b"GET /library/big.mp3 HTTP/1.1\r\n\r\n")
            got = 0
            while got < 1_000_000:
                got += len(c.recv(1 << 16))
            c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            c.close()  # reset
        for _ in range(3):  # a peer gone before the answer: the sends after the first fail (no SIGPIPE)
            c = socket.create_connection(("127.0.0.1", self.s.port), timeout=10)
            c.sendall(b"GET /library/big.mp3 HTTP/1.1\r\n\r\n")
            c.close()
        self.assertEqual(get(self.s.port, "/skins/wood-01.jpg"), ok_answer("image/jpeg", b"wood"))
        self.assertEqual(get(self.s.port, "/library/big.mp3"), ok_answer("audio/mpeg", bytes(TRACK_20MB)))

    def test_garbage_requests(self):
        junk = [
            b"\0" * 100,
            os.urandom(65536),
            b"A" * 65536,
            b"GET /" + b"a" * 5000 + b" HTTP/1.1\r\n\r\n",
            b"GET /skins/" + b"s" * 600 + b".jpg HTTP/1.1\r\n\r\n",
            b"GET /library/" + b"l" * 600 + b".mp3 HTTP/1.1\r\n\r\n",
            b"GET /skins/%s%n%s%n.jpg HTTP/1.1\r\n\r\n",
            b"GET /library/%s%n.mp3 HTTP/1.1\r\n\r\n",
            b"\r\n" * 3000,
            b"GET \xff\xfe\x00/skins/wood-01.jpg\r\n\r\n",
            bytes(range(256)) * 20,
        ]
        for data in junk:
            with self.subTest(data=data[:40]):
                try:
                    exchange(self.s.port, data)
                except (ConnectionResetError, BrokenPipeError):
                    pass
                self.assertTrue(self.s.alive())
                self.assertEqual(get(self.s.port, "/skins/wood-01.jpg"), ok_answer("image/jpeg", b"wood"))
        for _ in range(200):
            try:
                exchange(self.s.port, os.urandom(int.from_bytes(os.urandom(2), "little") % 6000))
            except (ConnectionResetError, BrokenPipeError):
                pass
        self.assertEqual(get(self.s.port, "/"), PAGE_ANSWER)

    def test_no_growth_over_many_requests(self):
        pid = self.s.pid()
        targets = ["/", f"/skins/{SKIN}.jpg", "/skins/wood-01.jpg", "/skins/wood-02.jpg", "/skins/bogus.jpg",
                   "/library/small.mp3", "/library/none.mp3", "/library/BAD.mp3"]

        def burst(n):
            for i in range(n):
                answer = get(self.s.port, targets[i % len(targets)])
                self.assertTrue(answer.startswith(b"HTTP/1.1 "))

        burst(400)
        fds, rss = len(os.listdir(f"/proc/{pid}/fd")), status(pid, "VmRSS")
        burst(3000)
        self.assertEqual(len(os.listdir(f"/proc/{pid}/fd")), fds)
        if not SANITIZED:  # the sanitizer's quarantine holds freed memory on purpose
            self.assertLess(status(pid, "VmRSS") - rss, 256, "resident memory grew (kB)")


class SilentClient(ServerCase):
    def test_silent_client_holds_the_server_only_for_the_bounded_wait(self):
        s = self.server()
        silent = socket.create_connection(("127.0.0.1", s.port), timeout=30)
        time.sleep(0.2)
        start = time.monotonic()
        self.assertEqual(get(s.port, "/"), PAGE_ANSWER)
        waited = time.monotonic() - start
        self.assertGreater(waited, 3.5)
        self.assertLess(waited, 8)
        # its request counted as empty: it got the page
        data = b""
        while chunk := silent.recv(1 << 16):
            data += chunk
        silent.close()
        self.assertEqual(data, PAGE_ANSWER)


class StalledReader(ServerCase):
    def test_reader_that_stops_is_dropped(self):
        lib = self.folder("run", "library")
        with open(os.path.join(lib, "big.mp3"), "wb") as f:
            f.truncate(TRACK_20MB)
        s = self.server(cwd=self.folder("run"))
        stalled = socket.socket()
        stalled.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stalled.connect(("127.0.0.1", s.port))
        stalled.sendall(b"GET /library/big.mp3 HTTP/1.1\r\n\r\n")
        time.sleep(0.2)
        start = time.monotonic()
        self.assertEqual(get(s.port, f"/skins/{SKIN}.jpg", timeout=40), PHOTO_ANSWER)
        waited = time.monotonic() - start
        self.assertGreater(waited, 3.5)
        self.assertLess(waited, 25)  # each send that the peer takes a little of may wait again
        # the stalled client got only part of its track
        stalled.settimeout(30)
        got = 0
        try:
            while chunk := stalled.recv(1 << 16):
                got += len(chunk)
        except ConnectionResetError:
            pass
        stalled.close()
        self.assertLess(got, TRACK_20MB)


def wait_then_read(port, pieces, wait=1.0, gap=0.2, timeout=20):
    """Sends the pieces gap seconds apart, waits, then reads until the server's end of the connection. A reset
    raises ConnectionResetError."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as c:
        for i, piece in enumerate(pieces):
            if i:
                time.sleep(gap)
            c.sendall(piece)
        time.sleep(wait)
        chunks = []
        while chunk := c.recv(1 << 16):
            chunks.append(chunk)
        return b"".join(chunks)


class Lingering(ServerCase):
    """Requests that leave input unread still get their whole answer, and a clean end of the connection."""

    def setUp(self):
        super().setUp()
        self.track = os.urandom(347_122)
        self.folder("run", "library", files={"t.mp3": self.track})
        self.s = self.server(cwd=self.folder("run"))

    def test_long_and_unfinished_requests_get_their_whole_answer(self):
        track = ok_answer("audio/mpeg", self.track)
        cookie = lambda size: b"Cookie: c=" + b"x" * size + b"\r\n"
        get_track = b"GET /library/t.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        # (pieces sent, answer)
        cases = [
            ([get_track + cookie(5_000) + b"\r\n"], track),
            ([get_track + cookie(16_000) + b"\r\n"], track),
            ([get_track + cookie(60_000) + b"\r\n"], track),
            ([b"GET / HTTP/1.1\r\n" + cookie(5_000) + b"\r\n"], PAGE_ANSWER),
            ([get_track + cookie(4_000), b"Accept: */*\r\n\r\n"], track),  # the header in two pieces
            ([get_track, b"Accept: */*\r\n\r\n"], track),
            ([b"POST /library/t.mp3 HTTP/1.1\r\nContent-Length: 10240\r\n\r\n", b"b" * 10240], track),
            ([b"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", b"5\r\nhello\r\n0\r\n\r\n"], PAGE_ANSWER),
            ([(get_track + b"\r\n") * 2], track),  # a second request, never answered
        ]
        for pieces, answer in cases:
            with self.subTest(pieces=[p[:48] for p in pieces]):
                self.assertEqual(wait_then_read(self.s.port, pieces), answer)
        self.assertEqual(get(self.s.port, "/library/t.mp3"), track)

    def test_ordinary_request_is_closed_at_once(self):
        """A client that has its answer and stays connected does not hold the next one."""
        with socket.create_connection(("127.0.0.1", self.s.port), timeout=10) as c:
            c.sendall(b"GET /library/t.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            data = b""
            while chunk := c.recv(1 << 16):
                data += chunk
            self.assertEqual(data, ok_answer("audio/mpeg", self.track))
            start = time.monotonic()
            self.assertEqual(get(self.s.port, "/"), PAGE_ANSWER)
            self.assertLess(time.monotonic() - start, 1.0)

    def test_client_that_goes_on_sending_is_dropped(self):
        """The close lingers at most about 2 s and 1 MiB: a sender that does not stop holds the next client no
        longer."""
        for pace, bound in [(0.05, 4.0), (0, 1.5)]:  # trickling: the time bound; flooding: the byte bound
            with self.subTest(pace=pace):
                c = socket.create_connection(("127.0.0.1", self.s.port), timeout=10)
                c.sendall(b"POST / HTTP/1.1\r\nContent-Length: 100000000\r\n\r\n")
                stop = time.monotonic() + 8

                def send_on():
                    try:
                        while time.monotonic() < stop:
                            c.sendall(b"z" * 65536)
                            time.sleep(pace)
                    except OSError:
                        pass

                sender = threading.Thread(target=send_on)
                sender.start()
                time.sleep(0.3)
                start = time.monotonic()
                self.assertEqual(get(self.s.port, "/library/t.mp3"), ok_answer("audio/mpeg", self.track))
                self.assertLess(time.monotonic() - start, bound)
                stop = 0
                sender.join()
                c.close()


class Interrupted(ServerCase):
    """The server stopped and continued (Ctrl-Z, fg) while it waits for a request."""

    def setUp(self):
        super().setUp()
        self.folder("run", "library", files={"t.mp3": b"track"})
        self.s = self.server(cwd=self.folder("run"))

    def stop_for(self, seconds):
        os.kill(self.s.pid(), signal.SIGSTOP)
        time.sleep(seconds)
        os.kill(self.s.pid(), signal.SIGCONT)

    def test_request_after_a_stop_is_read(self):
        track = ok_answer("audio/mpeg", b"track")
        request = b"GET /library/t.mp3 HTTP/1.1\r\n\r\n"
        # (seconds stopped, whether the request is sent while stopped)
        for seconds, during in [(0.3, False), (0.3, True), (6, True)]:
            with self.subTest(seconds=seconds, during=during):
                with socket.create_connection(("127.0.0.1", self.s.port), timeout=15) as c:
                    time.sleep(0.3)
                    os.kill(self.s.pid(), signal.SIGSTOP)
                    time.sleep(seconds / 2)
                    if during:
                        c.sendall(request)
                    time.sleep(seconds / 2)
                    os.kill(self.s.pid(), signal.SIGCONT)
                    time.sleep(0.3)
                    if not during:
                        c.sendall(request)
                    data = b""
                    while chunk := c.recv(1 << 16):
                        data += chunk
                    self.assertEqual(data, track)

    def test_the_bounded_wait_holds_overall(self):
        with socket.create_connection(("127.0.0.1", self.s.port), timeout=30) as silent:
            start = time.monotonic()
            time.sleep(0.5)
            self.stop_for(3)
            data = b""
            while chunk := silent.recv(1 << 16):
                data += chunk
            waited = time.monotonic() - start
        self.assertEqual(data, PAGE_ANSWER)  # counted as empty
        self.assertGreater(waited, 4.5)
        self.assertLess(waited, 7.0)  # not a new wait of 5 s after the continue


# ---- the built file -----------------------------------------------------------------------------------


class StaticProgram(unittest.TestCase):
    def test_static_x86_64_executable(self):
        with open(PROGRAM, "rb") as f:
            elf = f.read()
        self.assertEqual(elf[:4], b"\x7fELF")
        self.assertEqual(elf[4], 2, "64-bit")
        e_type, e_machine = struct.unpack_from("<HH", elf, 16)
        self.assertEqual(e_machine, 62, "x86-64")
        self.assertEqual(e_type, 2, "a plain executable")
        phoff, = struct.unpack_from("<Q", elf, 32)
        phentsize, phnum = struct.unpack_from("<HH", elf, 54)
        kinds = [struct.unpack_from("<I", elf, phoff + i * phentsize)[0] for i in range(phnum)]
        self.assertNotIn(3, kinds, "PT_INTERP: needs a loader")
        self.assertNotIn(2, kinds, "PT_DYNAMIC: loads shared libraries")
        self.assertTrue(os.stat(PROGRAM).st_mode & stat.S_IXUSR)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[2:]])
