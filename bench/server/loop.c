/* The least a server can do for the player's answers, as a yardstick for the benchmark.
 *
 * loop PORT PAGE PHOTO PHOTO_NAME SKINS_DIR LIBRARY_DIR
 *
 * Per connection: accept, the bounded waits, one receive, then the page or the embedded photo sent from
 * memory, or a file from one folder read whole into one heap buffer, header and body in two sends, close.
 * No checks beyond what tells the routes apart, no folder list, no redirects.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

/* The three blanks take the content type, the body length as a size_t, and the cache rule.
   Connection: close tells the client that a connection carries a single response. */
static const char OK_HEADER[] = "HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %zu\r\n"
                                "Cache-Control: %s\r\nConnection: close\r\n\r\n";
static const char CACHE_DAY[] = "public, max-age=86400";
static const char CACHE_PAGE[] = "no-cache";

/* send may take fewer bytes than offered, so p moves on and n shrinks until nothing is left. An
   error or a timeout ends the loop quietly; the caller is not told, and main closes the connection
   in either case. */
static void send_all(int fd, const char *p, size_t n) {
    while (n > 0) {
        /* Without MSG_NOSIGNAL, writing to a client that has already gone would raise SIGPIPE,
           which by default ends the process. */
        ssize_t sent = send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        p += sent;
        n -= (size_t)sent;
    }
}

static void reply(int fd, const char *type, const char *cache, const char *body, size_t n) {
    /* 512 bytes hold the filled template because callers pass only short literals for type and
       cache. */
    char header[512];
    int len = snprintf(header, sizeof header, OK_HEADER, type, n, cache);
    send_all(fd, header, (size_t)len);
    send_all(fd, body, n);
}

/* Returns a heap buffer the caller must free, or NULL when the file cannot be opened, held or read
   whole. No zero byte is added, so the buffer is usable only together with *size. */
static char *slurp(const char *path, size_t *size) {
    FILE *f = fopen(path, "rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    *size = (size_t)ftell(f);
    fseek(f, 0, SEEK_SET);
    /* malloc(0) may return NULL, which would look like a failure; one spare byte lets an empty
       file succeed with size 0. */
    char *buf = malloc(*size ? *size : 1);
    if (buf && fread(buf, 1, *size, f) != *size) {
        free(buf);
        buf = NULL;
    }
    fclose(f);
    return buf;
}

static void send_file(int fd, const char *dir, const char *name, const char *type) {
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    size_t size;
    char *buf = slurp(path, &size);
    if (buf)
        reply(fd, type, CACHE_DAY, buf, size);
    /* Freeing NULL does nothing, so the failed read needs no branch of its own; in that case no
       response has been sent. */
    free(buf);
}

int main(int argc, char **argv) {
    if (argc != 7) {
        fprintf(stderr, "usage: loop PORT PAGE PHOTO PHOTO_NAME SKINS_DIR LIBRARY_DIR\n");
        return 2;
    }
    size_t page_size, photo_size;
    /* Both files are read once and kept until the process ends, so a change on disk shows only
       after a restart. */
    char *page = slurp(argv[2], &page_size), *photo = slurp(argv[3], &photo_size);
    const char *photo_name = argv[4], *skins = argv[5], *library = argv[6];
    if (!page || !photo)
        return 2;

    int listener = socket(AF_INET, SOCK_STREAM, 0), on = 1;
    /* Lets a restarted server bind the port while connections of the previous run still linger in
       TIME_WAIT. */
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    struct sockaddr_in addr = {.sin_family = AF_INET, .sin_port = htons((uint16_t)atoi(argv[1]))};
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, (struct sockaddr *)&addr, sizeof addr) != 0 || listen(listener, 16) != 0) {
        perror("bind");
        return 1;
    }
    socklen_t len = sizeof addr;
    /* With PORT 0 the kernel picks a free port; reading the address back makes the printed line
       show the real one. */
    getsockname(listener, (struct sockaddr *)&addr, &len);
    printf("loop listening at http://127.0.0.1:%d/\n", ntohs(addr.sin_port));
    /* Output to a pipe is buffered, and the loop below never ends, so a waiting parent would not
       see the address without this flush. */
    fflush(stdout);

    for (;;) {
        int fd = accept(listener, NULL, NULL);
        if (fd < 0)
            continue;
        /* Connections are served one after another, so a silent client would hold up the rest;
           each blocking receive or send gives up after five seconds. */
        struct timeval wait = {5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        /* Zero fill plus a receive one byte short of the array keeps the request a terminated
           string, whatever recv returns. */
        char request[4096] = {0};
        recv(fd, request, sizeof request - 1, 0);
        /* "GET /skins/a.jpg HTTP/1.1" gives the target "/skins/a.jpg HTTP/1.1". The rest of the
           request still follows, which is why names are measured up to the next blank. A request
           without a blank gets the page. */
        const char *target = strchr(request, ' ');
        target = target ? target + 1 : "";
        if (strncmp(target, "/skins/", 7) == 0) {
            const char *name = target + 7;
            size_t n = strcspn(name, " ");
            if (strncmp(name, photo_name, strlen(photo_name)) == 0) {
                reply(fd, "image/jpeg", CACHE_DAY, photo, photo_size);
            } else {
                char file[128];
                /* The precision argument must be an int; 127 characters and the closing zero fill
                   the array exactly. */
                snprintf(file, sizeof file, "%.*s", (int)(n < 127 ? n : 127), name);
                send_file(fd, skins, file, "image/jpeg");
            }
        } else if (strncmp(target, "/library/", 9) == 0) {
            const char *name = target + 9;
            size_t n = strcspn(name, " ");
            char file[256];
            snprintf(file, sizeof file, "%.*s", (int)(n < 255 ? n : 255), name);
            send_file(fd, library, file, "audio/mpeg");
        } else {
            reply(fd, "text/html; charset=utf-8", CACHE_PAGE, page, page_size);
        }
        close(fd);
    }
}
