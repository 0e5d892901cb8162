// player: the standalone music player of one edition.
//
// Serves the edition's embedded player page, its embedded default skin photo, other skin photos and the
// library's tracks on 127.0.0.1, one connection at a time, and asks the desktop to open the page.
// Photos and tracks not embedded are looked up in a short list of folders; when none holds the file, the
// browser is redirected to the fallback web site. Every connection carries one request and is closed after
// its answer. Nothing is logged per request.
//
// The edition's constants come from edition.h: PROGRAM_NAME, DEFAULT_THEME, DEFAULT_SKIN, FALLBACK_BASE,
// PLAYER_HTML (the page followed by one zero byte) and SKIN_JPG (the default skin's photo).

#include "edition.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// ---- limits -------------------------------------------------------------------------------------------

constexpr int DEFAULT_PORT = 8765;
constexpr int LISTEN_BACKLOG = 16;
constexpr int PEER_WAIT_SECONDS = 5;    // longest wait for a request, and for each send to be taken
constexpr size_t REQUEST_SIZE = 4096;   // one receive takes at most 4095 bytes; the last stays zero
constexpr size_t TARGET_SIZE = 512;     // "%511s": longer targets are cut to their first 511 bytes
constexpr size_t SKIN_NAME_SIZE = 128;  // cut to 127 bytes
constexpr size_t TRACK_NAME_SIZE = 256; // cut to 255 bytes
constexpr size_t PATH_SIZE = 1024;      // a path that does not fit is not opened
constexpr size_t HEADER_SIZE = 512;     // 200 header: 110 fixed bytes, the content type and the length
constexpr size_t OPENER_SIZE = 512;     // longest opener command line: 98 bytes
constexpr size_t SKIN_REDIRECT_SIZE = 512;
constexpr size_t TRACK_REDIRECT_SIZE = 640;
constexpr size_t FALLBACK_BASE_MAX = 304;
constexpr size_t HOLD_BACK_MAX = 1 << 20; // largest body whose header is held back to share its first segment
constexpr int LINGER_MS = 2000;           // input read and thrown away after an answer, at most this long
constexpr size_t LINGER_BYTES = 1 << 20;  // and at most this much

static_assert(sizeof(size_t) == 8, "lengths are unsigned 64-bit");
static_assert(sizeof(PLAYER_HTML) >= 1 && PLAYER_HTML[sizeof(PLAYER_HTML) - 1] == '\0',
              "PLAYER_HTML ends with one zero byte, which is never sent");
static_assert(sizeof(FALLBACK_BASE) - 1 <= FALLBACK_BASE_MAX, "the fallback base address has at most 304 bytes");

// "https://", a host (printable, no blank, no "/") and a trailing "/": the base goes unescaped into Location.
constexpr bool base_form_ok(const char *base, size_t length) {
    constexpr char scheme[] = "https://";
    constexpr size_t scheme_length = sizeof scheme - 1;
    if (length < scheme_length + 2 || base[length - 1] != '/')
        return false;
    for (size_t i = 0; i < scheme_length; ++i) {
        if (base[i] != scheme[i])
            return false;
    }
    for (size_t i = scheme_length; i < length - 1; ++i) {
        if (base[i] <= ' ' || base[i] > '~' || base[i] == '/')
            return false;
    }
    return true;
}
static_assert(base_form_ok(FALLBACK_BASE, sizeof(FALLBACK_BASE) - 1),
              "the fallback base address is https://, a host and a trailing slash");

// ---- lists --------------------------------------------------------------------------------------------

constexpr char THEME_LIST[] = "github-dark one-dark dracula monokai tokyo-night catppuccin-mocha nord "
                              "solarized-dark gruvbox-dark github-light catppuccin-latte solarized-light "
                              "flower toy hot-pink boy-blue muscle-car candy rainbow vintage-radio";

constexpr char SKIN_LIST[] =
    "cement-01 cement-02 cement-03 cement-04 cement-05 rust-01 rust-02 rust-03 rust-04 rust-05 "
    "wood-01 wood-02 wood-03 wood-04 wood-05 plants-01 plants-02 plants-03 plants-04 plants-05 "
    "vinyl-01 vinyl-02 vinyl-03 vinyl-04 vinyl-05 stainless-01 stainless-02 stainless-03 stainless-04 "
    "stainless-05 sand-01 sand-02 sand-03 sand-04 sand-05 marble-01 marble-02 marble-03 marble-04 marble-05 "
    "leather-01 leather-02 leather-03 leather-04 leather-05 carbon-01 carbon-02 carbon-03 carbon-04 "
    "carbon-05 brick-01 brick-02 brick-03 brick-04 brick-05 granite-01 granite-02 granite-03 granite-04 "
    "granite-05 slate-01 slate-02 slate-03 slate-04 slate-05 copper-01 copper-02 copper-03 copper-04 "
    "copper-05 brass-01 brass-02 brass-03 brass-04 brass-05 denim-01 denim-02 denim-03 denim-04 denim-05 "
    "paper-01 paper-02 paper-03 paper-04 paper-05 glass-01 glass-02 glass-03 glass-04 glass-05 water-01 "
    "water-02 water-03 water-04 water-05 bark-01 bark-02 bark-03 bark-04 bark-05";

// Length of the longest space-separated word of a list.
constexpr size_t longest_word(const char *list) {
    size_t longest = 0, run = 0;
    for (; *list; ++list) {
        run = *list == ' ' ? 0 : run + 1;
        longest = run > longest ? run : longest;
    }
    return longest;
}

static_assert(sizeof(THEME_LIST) - 1 == 212 && longest_word(THEME_LIST) == 16);
static_assert(sizeof(SKIN_LIST) - 1 == 944 && longest_word(SKIN_LIST) == 12);

// ---- texts --------------------------------------------------------------------------------------------

constexpr char HELP_TEXT[] = "Usage: %s [--theme NAME] [--skin NAME] [--port N] [--geometry WxH] [--fullscreen] "
                             "[--verbose|--quiet] [--version]\nThemes (20): %s\nSkins (100 real photos): %s\n"
                             "Default skin: %s (embedded)\n";
constexpr char VERSION_LINE[] =
    "%s 2.1.0 (WAVORN native standalone, 100 real-photo skins, real-MP3 playlist library)\n";
constexpr char SCREENSHOT_HINT[] =
    "screenshot: open http://127.0.0.1:%d/?demo&skin=%s and capture, or see screenshot.png in repo\n";
constexpr char LIST_LINE[] = "%s\n";
constexpr char NO_LOGGING[] = "logging N/A: live audio player\n";
constexpr char UNKNOWN_OPTION[] = "unknown option %s\n";
constexpr char INVALID_THEME[] = "invalid theme %s\nThemes (20): %s\n";
constexpr char INVALID_SKIN[] = "invalid skin %s\nSkins (100): %s\n";
constexpr char INVALID_PORT[] = "invalid port %s\n";
constexpr char START_LINE[] = "%s playing at http://127.0.0.1:%d/?demo&theme=%s&skin=%s (Ctrl-C to stop)\n";
constexpr char OPENER[] = "xdg-open 'http://127.0.0.1:%d/?demo&theme=%s&skin=%s' >/dev/null 2>&1 &";

// ---- HTTP answer forms --------------------------------------------------------------------------------

constexpr char OK_HEADER[] = "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
                             "Cache-Control: %s\r\nConnection: close\r\n\r\n";
// Photos and tracks are the same bytes wherever their names are served: a day in the cache. The page differs
// between editions and builds served at one address, so the browser asks again before each use.
constexpr char CACHE_DAY[] = "public, max-age=86400";
constexpr char CACHE_PAGE[] = "no-cache";
constexpr char REDIRECT[] =
    "HTTP/1.1 302 Found\r\nLocation: %s%s%s%s\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char NOT_FOUND[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char PARTIAL_HEADER[] = "HTTP/1.1 206 Partial Content\r\nContent-Type: %s\r\n"
                                  "Content-Range: bytes %llu-%llu/%llu\r\nContent-Length: %zu\r\n"
                                  "Cache-Control: %s\r\nConnection: close\r\n\r\n";
constexpr char UNSATISFIABLE[] = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */%llu\r\n"
                                 "Content-Length: 0\r\nConnection: close\r\n\r\n";

static_assert(sizeof(NOT_FOUND) - 1 == 64);
// The 200 header's fixed text is 110 bytes with a day's caching; with the longest content type and a 20-digit
// length it fits.
static_assert(sizeof(OK_HEADER) - 1 - 7 + sizeof(CACHE_DAY) - 1 == 110);
static_assert(110 + sizeof("text/html; charset=utf-8") - 1 + 20 < HEADER_SIZE);
static_assert(sizeof(CACHE_PAGE) <= sizeof(CACHE_DAY));
// The 206 header with three 20-digit numbers and a 20-digit length fits the same buffer.
static_assert(sizeof(PARTIAL_HEADER) - 1 - 16 + sizeof("audio/mpeg") - 1 + 4 * 20 + sizeof(CACHE_DAY) - 1 <
              HEADER_SIZE);
static_assert(sizeof(UNSATISFIABLE) - 1 - 4 + 20 < HEADER_SIZE);
static_assert(sizeof(unsigned long long) == 8);

constexpr char PAGE_TYPE[] = "text/html; charset=utf-8";
constexpr char PHOTO_TYPE[] = "image/jpeg";
constexpr char TRACK_TYPE[] = "audio/mpeg";

constexpr char SKINS_PREFIX[] = "/skins/";
constexpr char LIBRARY_PREFIX[] = "/library/";

constexpr size_t FIXED_FOLDERS = 3;
constexpr char PATH_FORM[] = "%s/%s%s"; // folder, name, suffix

// One row per route that reads files: where to look, how a path and a redirect are made.
struct folder_list {
    const char *variable;               // names the first folder when set, whatever its value
    const char *folders[FIXED_FOLDERS]; // then these, in order
    const char *suffix;                 // path form: folder, "/", name, suffix
    const char *type;
    const char *site_dir; // redirect: base address, site_dir, name, suffix
    size_t redirect_size;
};

constexpr folder_list SKIN_FOLDERS = {
    .variable = "WAVORN_SKINS_DIR",
    .folders = {"skins", "../skins", "/usr/share/tunecrate/skins"},
    .suffix = ".jpg",
    .type = PHOTO_TYPE,
    .site_dir = "skins/",
    .redirect_size = SKIN_REDIRECT_SIZE,
};
constexpr folder_list TRACK_FOLDERS = {
    .variable = "WAVORN_LIBRARY_DIR",
    .folders = {"library", "../library", "/usr/share/tunecrate/library"},
    .suffix = "",
    .type = TRACK_TYPE,
    .site_dir = "library/",
    .redirect_size = TRACK_REDIRECT_SIZE,
};

// A redirect's fixed text is 82 bytes (skins) or 80 bytes (library); both fit their buffers with the longest
// base address and the longest name that can reach them.
static_assert(sizeof(REDIRECT) - 1 - 8 + sizeof("skins/.jpg") - 1 == 82);
static_assert(82 + FALLBACK_BASE_MAX + longest_word(SKIN_LIST) < SKIN_REDIRECT_SIZE);
static_assert(80 + FALLBACK_BASE_MAX + TRACK_NAME_SIZE - 1 < TRACK_REDIRECT_SIZE);
static_assert(SKIN_REDIRECT_SIZE <= TRACK_REDIRECT_SIZE, "one buffer holds either redirect");

// ---- helpers ------------------------------------------------------------------------------------------

// Whether an argument is exactly the option.
bool is_option(const char *arg, const char *option) {
    return std::strcmp(arg, option) == 0;
}

// Whether text begins with the whole of prefix (a literal).
template <size_t N> bool begins_with(const char *text, const char (&prefix)[N]) {
    return std::strncmp(text, prefix, N - 1) == 0;
}

// 1 when name equals one whole entry of the space-separated list, else 0; works on the list in place.
int in_list(const char *list, const char *name) {
    if (name[0] == '\0' || std::strchr(name, ' ') != nullptr)
        return 0;
    const size_t n = std::strlen(name);
    for (const char *at = std::strstr(list, name); at != nullptr; at = std::strstr(at + n, name)) {
        if ((at == list || at[-1] == ' ') && (at[n] == ' ' || at[n] == '\0'))
            return 1;
    }
    return 0;
}

// Decimal value of a --port argument: blanks, a sign, digits; the rest is ignored, no digits give 0.
// Values beyond the 32-bit range saturate (they are refused later anyway).
int port_value(const char *text) {
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Sends all bytes with the given flags; false once a send fails or takes nothing. A send interrupted before
// it took anything (a stop and continue of the process) is made again.
bool send_flags(int conn, const char *bytes, size_t length, int flags) {
    while (length > 0) {
        const ssize_t sent = send(conn, bytes, length, flags | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return true;
}

void send_all(int conn, const char *bytes, size_t length) {
    send_flags(conn, bytes, length, 0);
}

// A formed header, then the body. Before a body of up to HOLD_BACK_MAX bytes the header is held back
// (MSG_MORE) so that it leaves in one segment with the body's start; before a larger body that costs more than
// it saves (bench/server).
void send_answer(int conn, const char *header, int header_length, const void *body, size_t length) {
    if (header_length < 0 || static_cast<size_t>(header_length) >= HEADER_SIZE)
        return;
    const int more = length > 0 && length <= HOLD_BACK_MAX ? MSG_MORE : 0;
    if (!send_flags(conn, header, static_cast<size_t>(header_length), more))
        return;
    send_all(conn, static_cast<const char *>(body), length);
}

// The 200 answer, cached as `cache` says.
void reply(int conn, const char *type, const char *cache, const void *body, size_t length) {
    char header[HEADER_SIZE];
    send_answer(conn, header, std::snprintf(header, sizeof header, OK_HEADER, type, length, cache), body, length);
}

// ---- byte ranges --------------------------------------------------------------------------------------

// One range of bytes asked for by a Range header: bytes=A-B, bytes=A- or bytes=-N.
struct byte_range {
    bool given = false;         // a Range header of one of the three forms
    bool suffix = false;        // bytes=-N
    uint64_t first = 0;         // A, or N
    uint64_t last = UINT64_MAX; // B; to the end when it is missing
};

// Moves past the digits at `at` and takes their value; nullptr when it does not fit 64 bits.
const char *read_number(const char *at, const char *end, uint64_t &value) {
    value = 0;
    for (; at < end && *at >= '0' && *at <= '9'; ++at) {
        const uint64_t digit = static_cast<uint64_t>(*at - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return nullptr;
        value = value * 10 + digit;
    }
    return at;
}

// The range of a Range value; any other value (several ranges, another unit, A > B, signs, blanks, numbers
// beyond 64 bits) gives none, and the whole file is answered.
byte_range parse_range(const char *value, size_t length) {
    constexpr char unit[] = "bytes=";
    byte_range range;
    if (length < sizeof unit - 1 || strncasecmp(value, unit, sizeof unit - 1) != 0)
        return range;
    const char *const end = value + length;
    const char *const from = value + sizeof unit - 1;
    uint64_t first = 0, last = 0;
    const char *const dash = read_number(from, end, first);
    if (dash == nullptr || dash == end || *dash != '-')
        return range;
    const char *const stop = read_number(dash + 1, end, last);
    if (stop != end)
        return range;
    const bool has_first = dash > from, has_last = stop > dash + 1;
    if ((!has_first && !has_last) || (has_first && has_last && first > last))
        return range;
    range.given = true;
    range.suffix = !has_first;
    range.first = has_first ? first : last;
    range.last = has_first && has_last ? last : UINT64_MAX;
    return range;
}

// The bytes [from, to] of a file of `size` bytes that the range names; false when the file cannot satisfy it.
bool range_slice(const byte_range &range, uint64_t size, uint64_t &from, uint64_t &to) {
    if (range.suffix) {
        if (range.first == 0 || size == 0)
            return false;
        from = range.first >= size ? 0 : size - range.first;
    } else {
        if (range.first >= size)
            return false;
        from = range.first;
    }
    to = range.last < size ? range.last : size - 1;
    return true;
}

// The 206 answer with the bytes [from, to] of a file of `size` bytes.
void reply_partial(int conn, const char *type, const void *body, uint64_t from, uint64_t to, uint64_t size) {
    char header[HEADER_SIZE];
    const size_t length = static_cast<size_t>(to - from + 1);
    const int header_length = std::snprintf(
        header, sizeof header, PARTIAL_HEADER, type, static_cast<unsigned long long>(from),
        static_cast<unsigned long long>(to), static_cast<unsigned long long>(size), length, CACHE_DAY);
    send_answer(conn, header, header_length, body, length);
}

// The 416 answer for a file of `size` bytes.
void reply_unsatisfiable(int conn, uint64_t size) {
    char header[HEADER_SIZE];
    const int header_length =
        std::snprintf(header, sizeof header, UNSATISFIABLE, static_cast<unsigned long long>(size));
    send_answer(conn, header, header_length, nullptr, 0);
}

// ---- files --------------------------------------------------------------------------------------------

// A folder entry opened for reading when it is a regular file, with its size; a FIFO, folder, device or
// socket counts as missing (-1). The open never waits: a FIFO without a writer would hold it for good.
int open_regular(const char *path, uint64_t &size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        close(fd);
        return -1;
    }
    size = static_cast<uint64_t>(info.st_size);
    return fd;
}

// Reads length bytes from offset on; false when fewer can be had (a read error, a file that shrank).
bool read_whole(int fd, char *buffer, size_t length, uint64_t offset) {
    while (length > 0) {
        const ssize_t got = pread(fd, buffer, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        length -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// The answer with a file, or with the slice of it that a range names, read into one heap buffer; a file
// whose bytes cannot be buffered or read gets no answer at all.
void reply_file(int conn, int fd, uint64_t size, const char *type, const byte_range &range) {
    uint64_t from = 0, to = 0;
    if (range.given && !range_slice(range, size, from, to)) {
        reply_unsatisfiable(conn, size);
        return;
    }
    const uint64_t length = range.given ? to - from + 1 : size;
    char *buffer = static_cast<char *>(std::malloc(length > 0 ? length : 1));
    if (buffer == nullptr)
        return;
    if (read_whole(fd, buffer, length, from)) {
        if (range.given)
            reply_partial(conn, type, buffer, from, to, size);
        else
            reply(conn, type, CACHE_DAY, buffer, length);
    }
    std::free(buffer);
}

// Folder search of one route: the first folder that holds the file as a regular file answers; no such
// folder, the redirect.
void search_folders(int conn, const folder_list &list, const char *name, const byte_range &range) {
    const char *first = std::getenv(list.variable);
    const char *folders[1 + FIXED_FOLDERS];
    size_t count = 0;
    if (first != nullptr)
        folders[count++] = first;
    for (const char *folder : list.folders)
        folders[count++] = folder;

    for (size_t i = 0; i < count; ++i) {
        char path[PATH_SIZE];
        const int path_length = std::snprintf(path, sizeof path, PATH_FORM, folders[i], name, list.suffix);
        if (path_length < 0 || static_cast<size_t>(path_length) >= sizeof path)
            continue; // a cut path could name another file
        uint64_t size = 0;
        const int fd = open_regular(path, size);
        if (fd < 0)
            continue;
        reply_file(conn, fd, size, list.type, range);
        close(fd);
        return; // later folders are never tried
    }

    char redirect[TRACK_REDIRECT_SIZE];
    const int length =
        std::snprintf(redirect, list.redirect_size, REDIRECT, FALLBACK_BASE, list.site_dir, name, list.suffix);
    if (length > 0 && static_cast<size_t>(length) < list.redirect_size)
        send_all(conn, redirect, static_cast<size_t>(length));
}

// ---- the request --------------------------------------------------------------------------------------

// What the answer needs from the header lines that the one receive delivered.
struct request_head {
    bool complete = false;       // the blank line that ends the header was received
    bool body = false;           // a body is announced: Content-Length above 0, or Transfer-Encoding
    int ranges = 0;              // Range lines
    const char *range = nullptr; // the first one's value, without the blanks around it
    size_t range_length = 0;
};

// Whether the header line [line, end) is the field `name` (lower case, matched in any case) followed by a
// colon; then `value` is what follows, without blanks around it.
template <size_t N>
bool field_value(const char *line, const char *end, const char (&name)[N], const char *&value, size_t &length) {
    constexpr size_t n = N - 1;
    if (static_cast<size_t>(end - line) <= n || line[n] != ':' || strncasecmp(line, name, n) != 0)
        return false;
    const char *at = line + n + 1;
    const char *stop = end;
    while (at < stop && (*at == ' ' || *at == '\t'))
        ++at;
    while (stop > at && (stop[-1] == ' ' || stop[-1] == '\t'))
        --stop;
    value = at;
    length = static_cast<size_t>(stop - at);
    return true;
}

// The header lines after the request line, up to the blank line that ends them. A line counts only when its
// end (LF, or CR LF) was received, so a line that the receive cut is not taken.
request_head read_head(const char *request) {
    request_head head;
    for (const char *line = std::strchr(request, '\n'); line != nullptr;) {
        ++line;
        const char *const next = std::strchr(line, '\n');
        if (next == nullptr)
            break;
        const char *const end = next > line && next[-1] == '\r' ? next - 1 : next;
        if (end == line) {
            head.complete = true;
            break;
        }
        const char *value = nullptr;
        size_t length = 0;
        if (field_value(line, end, "range", value, length)) {
            if (head.ranges++ == 0) {
                head.range = value;
                head.range_length = length;
            }
        } else if (field_value(line, end, "content-length", value, length)) {
            head.body = head.body || std::strspn(value, "0") < length;
        } else if (field_value(line, end, "transfer-encoding", value, length)) {
            head.body = true;
        }
        line = next;
    }
    return head;
}

// Milliseconds from `since` to now.
long elapsed_ms(const timespec &since) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// The one receive of the request. One interrupted before it took anything (the process stopped and
// continued) is made again for what is left of the bounded wait; when nothing is left, it takes only what has
// already come.
ssize_t receive_request(int conn, char *request, size_t size) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        const ssize_t got = recv(conn, request, size, 0);
        if (got >= 0 || errno != EINTR)
            return got;
        const long left = PEER_WAIT_SECONDS * 1000L - elapsed_ms(start);
        if (left <= 0)
            return recv(conn, request, size, MSG_DONTWAIT);
        const timeval wait = {left / 1000, left % 1000 * 1000};
        setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
}

// Whether input is waiting on the connection now.
bool input_waiting(int conn) {
    char byte;
    return recv(conn, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// After an answer that may leave input unread: closing now would reset the connection and throw away the
// part of the answer that the client has not read yet. So the write side is shut, and what comes is read and
// thrown away until the client closes, for a bounded time and amount.
void linger(int conn, char *buffer, size_t size) {
    shutdown(conn, SHUT_WR);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (size_t taken = 0; taken < LINGER_BYTES;) {
        const long left = LINGER_MS - elapsed_ms(start);
        if (left <= 0)
            return;
        pollfd ready = {conn, POLLIN, 0};
        const int events = poll(&ready, 1, static_cast<int>(left));
        if (events < 0 && errno == EINTR)
            continue;
        if (events <= 0)
            return;
        const ssize_t got = recv(conn, buffer, size, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return;
        taken += static_cast<size_t>(got);
    }
}

// Copies a name, cut to size - 1 bytes.
void take_name(char *name, size_t size, const char *from) {
    const size_t length = strnlen(from, size - 1);
    std::memcpy(name, from, length);
    name[length] = '\0';
}

void skins_route(int conn, const char *target) {
    char name[SKIN_NAME_SIZE];
    take_name(name, sizeof name, target + sizeof SKINS_PREFIX - 1);
    if (char *jpg = std::strstr(name, ".jpg"))
        *jpg = '\0';
    if (!in_list(SKIN_LIST, name))
        send_all(conn, NOT_FOUND, sizeof NOT_FOUND - 1);
    else if (std::strcmp(name, DEFAULT_SKIN) == 0)
        reply(conn, PHOTO_TYPE, CACHE_DAY, SKIN_JPG, sizeof SKIN_JPG);
    else
        search_folders(conn, SKIN_FOLDERS, name, byte_range{});
}

bool track_name_ok(const char *name) {
    const size_t n = std::strlen(name);
    if (n <= 4 || std::strcmp(name + n - 4, ".mp3") != 0)
        return false;
    for (const char *c = name; *c; ++c) {
        if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-' || *c == '.'))
            return false;
    }
    return true;
}

// A track is answered whole, or by the one range of bytes that a single Range line asks for.
void library_route(int conn, const char *target, const request_head &head) {
    char name[TRACK_NAME_SIZE];
    take_name(name, sizeof name, target + sizeof LIBRARY_PREFIX - 1);
    if (char *query = std::strchr(name, '?'))
        *query = '\0';
    if (!track_name_ok(name)) {
        send_all(conn, NOT_FOUND, sizeof NOT_FOUND - 1);
        return;
    }
    const byte_range range = head.ranges == 1 ? parse_range(head.range, head.range_length) : byte_range{};
    search_folders(conn, TRACK_FOLDERS, name, range);
}

static_assert(TARGET_SIZE == 511 + 1, "the width in the scan format below");

// Reads the one request of a connection and answers it by its target. When input may remain unread (the
// receive filled the buffer or cut the header, a body is announced, or more has come), the close lingers.
void serve(int conn) {
    const timeval wait = {PEER_WAIT_SECONDS, 0};
    setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(conn, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);

    char request[REQUEST_SIZE] = {};
    const ssize_t got = receive_request(conn, request, sizeof request - 1);
    char target[TARGET_SIZE] = {};
    std::sscanf(request, "%*s %511s", target);
    const request_head head = read_head(request);

    if (begins_with(target, SKINS_PREFIX))
        skins_route(conn, target);
    else if (begins_with(target, LIBRARY_PREFIX))
        library_route(conn, target, head);
    else
        reply(conn, PAGE_TYPE, CACHE_PAGE, PLAYER_HTML, sizeof PLAYER_HTML - 1);

    if (got > 0 &&
        (static_cast<size_t>(got) == sizeof request - 1 || !head.complete || head.body || input_waiting(conn)))
        linger(conn, request, sizeof request);
}

// ---- start-up -----------------------------------------------------------------------------------------

constexpr int PORT_MAX = 65535;
constexpr int GO_ON = -1;    // read_options and validate: start-up goes on
constexpr int EXIT_DONE = 0; // help, version, a list, the screenshot hint
constexpr int EXIT_NO_SOCKET = 1;
constexpr int EXIT_NO_OUTPUT = 1; // help, version, a list or the hint could not be written whole
constexpr int EXIT_REFUSED = 2;   // an option not accepted, an invalid theme, skin or port

// The choices of the command line. Theme and skin are not copied: they point at the edition's constants or
// into the arguments.
struct choices {
    const char *theme = DEFAULT_THEME;
    const char *skin = DEFAULT_SKIN;
    int port = DEFAULT_PORT;
    const char *port_text = nullptr; // the argument that set the port, for the message that refuses it
};

// After a text that ends the program: EXIT_DONE when it was written whole, else EXIT_NO_OUTPUT with the reason
// on standard error. `printed` is whether the print itself succeeded.
int written(bool printed) {
    if (printed && std::fflush(stdout) == 0)
        return EXIT_DONE;
    std::perror("write error");
    return EXIT_NO_OUTPUT;
}

// The option loop: each argument is taken by the first row that matches it. GO_ON, or the exit status.
int read_options(int argc, char **argv, choices &chosen) {
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        const bool value_follows = next != nullptr && next[0] != '-';
        if (is_option(arg, "--help")) {
            return written(std::printf(HELP_TEXT, PROGRAM_NAME, THEME_LIST, SKIN_LIST, DEFAULT_SKIN) >= 0);
        } else if (is_option(arg, "--version")) {
            return written(std::printf(VERSION_LINE, PROGRAM_NAME) >= 0);
        } else if (is_option(arg, "--theme")) {
            if (!value_follows)
                return written(std::printf(LIST_LINE, THEME_LIST) >= 0);
            chosen.theme = argv[++i];
        } else if (begins_with(arg, "--theme=")) {
            chosen.theme = arg + sizeof "--theme=" - 1;
        } else if (is_option(arg, "--skin")) {
            if (!value_follows)
                return written(std::printf(LIST_LINE, SKIN_LIST) >= 0);
            chosen.skin = argv[++i];
        } else if (begins_with(arg, "--skin=")) {
            chosen.skin = arg + sizeof "--skin=" - 1;
        } else if (is_option(arg, "--port") && next != nullptr) {
            chosen.port_text = argv[++i];
            chosen.port = port_value(chosen.port_text);
        } else if (begins_with(arg, "--geometry") || is_option(arg, "--fullscreen") ||
                   is_option(arg, "--verbose") || is_option(arg, "--quiet")) {
            // accepted and ignored
        } else if (begins_with(arg, "--screenshot")) {
            return written(std::printf(SCREENSHOT_HINT, chosen.port, chosen.skin) >= 0);
        } else if (is_option(arg, "--logging") || is_option(arg, "--interval")) {
            std::fputs(NO_LOGGING, stderr);
            return EXIT_REFUSED;
        } else {
            std::fprintf(stderr, UNKNOWN_OPTION, arg);
            return EXIT_REFUSED;
        }
    }
    return GO_ON;
}

// Theme first, then skin, then port: GO_ON, or EXIT_REFUSED after the message.
int validate(const choices &chosen) {
    if (!in_list(THEME_LIST, chosen.theme)) {
        std::fprintf(stderr, INVALID_THEME, chosen.theme, THEME_LIST);
        return EXIT_REFUSED;
    }
    if (!in_list(SKIN_LIST, chosen.skin)) {
        std::fprintf(stderr, INVALID_SKIN, chosen.skin, SKIN_LIST);
        return EXIT_REFUSED;
    }
    if (chosen.port < 0 || chosen.port > PORT_MAX) {
        std::fprintf(stderr, INVALID_PORT, chosen.port_text);
        return EXIT_REFUSED;
    }
    return GO_ON;
}

// The listening socket on 127.0.0.1; -1 after reporting the failure. Not inherited by the opener.
int open_listener(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::perror("bind");
        return -1;
    }
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        listen(fd, LISTEN_BACKLOG) != 0) {
        std::perror("bind");
        close(fd);
        return -1;
    }
    return fd;
}

// The port actually bound (differs from the one asked for only when that was 0).
int bound_port(int fd, int asked) {
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return asked;
    return ntohs(address.sin_port);
}

// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open, so that no socket or file of the program
// takes one of them: the start line must not go into the listening socket.
void open_standard_streams() {
    // open takes the lowest free descriptor: fd, as those below it are open by then
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDWR) < 0)
            return;
    }
}

// Has the shell start xdg-open on the page address in the background; its result is not looked at.
void start_opener(int port, const char *theme, const char *skin) {
    char command[OPENER_SIZE];
    std::snprintf(command, sizeof command, OPENER, port, theme, skin);
    [[maybe_unused]] const int ignored = std::system(command);
}

// One connection at a time, for the rest of the process's life.
[[noreturn]] void request_loop(int listener) {
    for (;;) {
        const int conn = accept(listener, nullptr, nullptr);
        if (conn < 0)
            continue;
        serve(conn);
        close(conn);
    }
}

} // namespace

int main(int argc, char **argv) {
    open_standard_streams();
    // Until the opener starts, a write to a pipe without a reader fails instead of ending the program; the
    // opener gets the disposition the program was given.
    const auto given_sigpipe = std::signal(SIGPIPE, SIG_IGN);
    choices chosen;
    if (const int status = read_options(argc, argv, chosen); status != GO_ON)
        return status;
    if (const int status = validate(chosen); status != GO_ON)
        return status;

    const int listener = open_listener(chosen.port);
    if (listener < 0)
        return EXIT_NO_SOCKET;
    const int port = bound_port(listener, chosen.port);

    // The start line is not needed to serve: when it cannot be written, the program serves on.
    std::printf(START_LINE, PROGRAM_NAME, port, chosen.theme, chosen.skin);
    std::fflush(stdout);
    std::signal(SIGPIPE, given_sigpipe);
    start_opener(port, chosen.theme, chosen.skin);
    request_loop(listener);
}
