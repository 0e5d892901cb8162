// trackgen: composes and encodes the track library, one MP3 for each line of a track list.
//
//   trackgen [--jobs N] [--prune] TRACKS.tsv OUTDIR
//
// Each line of TRACKS.tsv is "name.mp3<TAB>title<TAB>credit". Every track is a short piece of its own:
// tempo, key, mode, chords, drum pattern, instruments and melody all come from a hash of the name.
// The audio is 44.1 kHz stereo, encoded by LAME at 96 kbit/s, with an ID3v2.3 tag holding the title and
// the credit. The tag also carries a stamp of the generator version and the line; a file whose stamp
// matches is up to date and is left alone. New files are written under a temporary name and renamed
// when complete. --prune removes MP3 files of OUTDIR that the list does not name.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <lame/lame.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *GENERATOR_VERSION = "trackgen 2"; // change it when the sound changes: all tracks are remade
constexpr int RATE = 44100;
constexpr int BITRATE = 96;                          // kbit/s
constexpr int LAME_QUALITY = 7;                      // 0 best .. 9 fastest; 7 is quick and clean at 96 kbit/s
constexpr size_t MAX_NAME = 255;                     // the library route's limit
constexpr double MIN_SECONDS = 22, MAX_SECONDS = 36; // the piece; a short tail follows
constexpr double TAIL_SECONDS = 1.5;
constexpr double TARGET_RMS = 0.16, PEAK = 0.95;  // of the finished mix, full scale 1
constexpr size_t STAMP_SEARCH = 4096;             // the tag sits at the start of the file
constexpr const char *TEMP_PREFIX = ".trackgen-"; // unfinished files: .trackgen-PID-N.tmp
constexpr double PI = 3.14159265358979323846;

// The name seeds the whole composition, while title and credit reach only the tag and the stamp.
// Changing a title therefore remakes the file but leaves its audio the same.
struct Track {
    std::string name, title, credit;
};

// ---- input ----

uint64_t fnv64(const std::string &s, uint64_t h = 1469598103934665603ull) {
    // FNV-1a order: xor the byte in, then multiply. Reading bytes as unsigned char keeps those
    // above 0x7F from being sign-extended into the high bits. The h parameter lets a caller
    // continue an earlier hash, as stamp_of does.
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

// Hashes the version first and continues over the fields. Fields come from split_tabs and so hold
// no tab, which keeps the joined text unambiguous: moving a character from title to credit changes
// the hash.
std::string stamp_of(const Track &t) {
    uint64_t h = fnv64(GENERATOR_VERSION);
    h = fnv64(t.name + '\t' + t.title + '\t' + t.credit, h);
    // The text now takes 28 bytes with its terminator: 10 for the version, a space, 16 hex digits
    // and the null. A version text above 46 characters would make snprintf cut off hash digits.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %016llx", GENERATOR_VERSION, static_cast<unsigned long long>(h));
    return buf;
}

// The library route's rule: more than four bytes, at most 255, ".mp3" at the end, only a-z 0-9 - and '.'.
const char *name_fault(const std::string &n) {
    // Must come first: it also keeps n.size() - 4 below from wrapping around on short names.
    if (n.size() <= 4)
        return "too short";
    if (n.size() > MAX_NAME)
        return "longer than 255 bytes";
    if (n.compare(n.size() - 4, 4, ".mp3") != 0)
        return "does not end in .mp3";
    // With '/' excluded, a name cannot lead out of the output folder when it is appended to the
    // path.
    for (unsigned char c : n)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return "holds a character other than a-z, 0-9, '-' and '.'";
    return nullptr;
}

std::vector<std::string> split_tabs(const std::string &line) {
    // Starting with one empty field means n tabs give n + 1 fields, empty ones included:
    // "a<TAB><TAB>b" yields "a", "" and "b", which read_list then refuses for its empty title.
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Reads and checks the whole list; every fault is reported before anything is written.
bool read_list(const char *path, std::vector<Track> &tracks) {
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "trackgen: cannot read %s: %s\n", path, std::strerror(errno));
        return false;
    }
    // Keyed by name, so repeats collapse and the tracks come out in byte order of their names, not
    // in list order.
    std::map<std::string, Track> by_name;
    std::string line;
    int lineno = 0, faults = 0;
    // Handles one finished line. Blank lines are counted before they are skipped, so reported
    // numbers match the file. A fault is counted and reading goes on, so one run shows them all.
    auto take = [&]() {
        lineno++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            return;
        std::vector<std::string> f = split_tabs(line);
        if (f.size() != 3 || f[1].empty() || f[2].empty()) {
            std::fprintf(stderr, "trackgen: %s:%d: expected name<TAB>title<TAB>credit\n", path, lineno);
            faults++;
            return;
        }
        if (const char *why = name_fault(f[0])) {
            std::fprintf(stderr, "trackgen: %s:%d: bad track file name '%s': %s\n", path, lineno, f[0].c_str(),
                         why);
            faults++;
            return;
        }
        Track t{f[0], f[1], f[2]};
        auto it = by_name.find(t.name);
        // An exact repeat of a line is accepted and makes one track; only a repeat that disagrees
        // is a fault.
        if (it != by_name.end() && (it->second.title != t.title || it->second.credit != t.credit)) {
            std::fprintf(stderr, "trackgen: %s:%d: %s listed twice with different title or credit\n", path, lineno,
                         t.name.c_str());
            faults++;
            return;
        }
        by_name[t.name] = t;
    };
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            take();
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    // A last line without a newline still has to be taken.
    if (!line.empty())
        take();
    std::fclose(f);
    // The tracks are handed over even when faults were found, so the caller must go by the return
    // value.
    for (auto &kv : by_name)
        tracks.push_back(kv.second);
    return faults == 0;
}

// ---- composition ----

struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // lies in 0 to just below 1.
    double uni() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
    // n must be positive; the result is 0 to n - 1.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    double range(double a, double b) { return a + (b - a) * uni(); }
};

// Semitones above the root for the seven degrees of each scale. compose picks a row with a literal
// count, so a row added or removed here needs that number changed too; the same holds for the
// tables below.
const int MODES[][7] = {
    {0, 2, 4, 5, 7, 9, 11}, // major
    {0, 2, 3, 5, 7, 8, 10}, // natural minor
    {0, 2, 3, 5, 7, 9, 10}, // dorian
    {0, 2, 4, 5, 7, 9, 10}, // mixolydian
    {0, 2, 3, 5, 7, 8, 11}, // harmonic minor
    {0, 2, 4, 6, 7, 9, 11}, // lydian
};
// Zero-based scale degrees, one chord a bar: {0, 4, 5, 3} in major is I V vi IV.
const int PROGRESSIONS[][4] = {{0, 4, 5, 3}, {5, 3, 0, 4}, {0, 5, 3, 4}, {1, 4, 0, 0}, {0, 3, 4, 3},
                               {0, 6, 5, 6}, {0, 3, 4, 0}, {0, 5, 1, 4}, {3, 4, 2, 5}, {0, 2, 3, 4}};
// Sixteen steps of a bar in 4/4 (twelve used in 3/4): 1 = hit.
const char *const KICKS[] = {"1000100010001000", "1000001000100000", "1000000010000000",
                             "1001001000100100", "1000000110100000", "1010001000100010"};
// Each string needs sixteen characters, because render indexes it by step up to 15.
const char *const SNARES[] = {"0000100000001000", "0000000010000000", "0000100000001001", "0000100100001000"};

// Note 69 is 440 Hz and twelve notes double it: 81 gives 880 Hz, 57 gives 220 Hz.
double midi_hz(double m) {
    return 440.0 * std::pow(2.0, (m - 69) / 12);
}

// compose casts a random number from below() to these three enums, so their values must stay
// contiguous from 0 and agree with the counts used there.
enum Lead { SQUARE, BELL, PLUCK, FLUTE };
enum Keys { PAD, EPIANO, ORGAN, ARP };
enum Bass { SUB, ACID, PICKED };

// The choices that hold for a whole piece. The pointers refer to the constant tables above, so a
// Song owns nothing and can be copied freely.
struct Song {
    double bpm;
    int meter; // beats per bar: 3 or 4
    int bars;
    int root; // MIDI note of the key, in the bass octave
    const int *mode;
    const int *prog_a, *prog_b;
    const char *kick, *snare;
    double swing;
    bool sixteenth_hats;
    Lead lead;
    Keys keys;
    Bass bass;
    double cutoff; // brightness of the keys
};

// Each draw advances the same generator, so the order of these lines is part of the sound:
// inserting, removing or swapping a draw alters the later choices of existing tracks. Such a
// change calls for a new GENERATOR_VERSION.
Song compose(uint64_t seed) {
    Rng r(seed);
    Song s{};
    s.meter = r.uni() < 0.18 ? 3 : 4;
    s.bpm = std::round(r.range(78, 146));
    s.root = 40 + r.below(12);
    s.mode = MODES[r.below(6)];
    s.prog_a = PROGRESSIONS[r.below(10)];
    s.prog_b = PROGRESSIONS[r.below(10)];
    s.kick = KICKS[r.below(6)];
    s.snare = SNARES[r.below(4)];
    // A fraction of a sixteenth. The amount is drawn only when the piece swings, so the number of
    // draws differs between seeds.
    s.swing = r.uni() < 0.4 ? r.range(0.08, 0.22) : 0;
    s.sixteenth_hats = r.uni() < 0.5;
    s.lead = static_cast<Lead>(r.below(4));
    s.keys = static_cast<Keys>(r.below(4));
    s.bass = static_cast<Bass>(r.below(3));
    s.cutoff = r.range(900, 2600);
    double bar_s = s.meter * 60.0 / s.bpm, target = r.range(MIN_SECONDS + 2, MAX_SECONDS - 2);
    // Rounds to whole four-bar phrases, with one phrase as the minimum. At 120 bpm in 4/4 a bar
    // lasts 2 s; a target of 30 s gives 30 / 2 / 4 = 3.75, rounded to 4 phrases, so 16 bars or 32
    // s.
    s.bars = std::max(4, static_cast<int>(std::lround(target / bar_s / 4)) * 4);
    // Both limits can be met together: the longest phrase, four bars of 4/4 at 78 bpm, lasts 12.3
    // s, which is less than the 14 s between them. A step down therefore cannot fall below the
    // minimum, nor a step up pass the maximum.
    while (s.bars * bar_s > MAX_SECONDS)
        s.bars -= 4;
    while (s.bars * bar_s < MIN_SECONDS)
        s.bars += 4;
    return s;
}

// Scale degree (any integer, 7 per octave) to MIDI note above the key's root.
int degree_note(const Song &s, int deg, int octave) {
    // Floor division, since plain integer division rounds towards zero. Degree -1 gives o = -1 and
    // d = 6, the seventh of the octave below; in major with root 40 and octave 2 that is 40 + 12 +
    // 11 = 63, a semitone under 64.
    int o = deg >= 0 ? deg / 7 : -((6 - deg) / 7);
    int d = deg - o * 7;
    return s.root + 12 * (octave + o) + s.mode[d];
}

// ---- synthesis ----

struct Bus {
    std::vector<float> l, r;
    explicit Bus(size_t n) : l(n), r(n) {}
    // 2 lies outside the pan range, so the first add computes the gains. After that the cosine and
    // sine are taken again only when the pan changes, which saves them for the samples within a
    // note.
    double pan_at = 2, gl = 0, gr = 0;         // gains of the last pan asked for
    void add(size_t i, double v, double pan) { // pan -1 left .. 1 right, equal power
        // Samples past the end are dropped, so a note near the end may ring on without its
        // generator checking the length.
        if (i >= l.size())
            return;
        if (pan != pan_at) {
            pan_at = pan;
            // The squares of the two gains sum to 1. Centre gives about 0.707 on both sides; pan 1
            // gives 0 left and 1 right.
            gl = std::cos((pan + 1) * PI / 4);
            gr = std::sin((pan + 1) * PI / 4);
        }
        l[i] += static_cast<float>(v * gl);
        r[i] += static_cast<float>(v * gr);
    }
};

// Sine of a phase given in cycles, from a table with linear interpolation.
constexpr int SINE_STEPS = 4096;
const std::vector<double> SINE_TABLE = [] {
    // One entry more than there are steps, so that interpolation from the last step can read its
    // right neighbour.
    std::vector<double> t(SINE_STEPS + 1);
    for (int i = 0; i <= SINE_STEPS; i++)
        t[i] = std::sin(2 * PI * i / SINE_STEPS);
    return t;
}();
inline double sine(double cycles) {
    // The cast truncates towards zero, so negative phases, which phase modulation can produce,
    // need one step down to get a floor. For -0.25, whole becomes -1, the fraction 0.75 and the
    // index 3072, where the sine is -1.
    long whole = static_cast<long>(cycles);
    if (cycles < whole)
        whole--;
    double x = (cycles - whole) * SINE_STEPS;
    int i = static_cast<int>(x);
    return SINE_TABLE[i] + (SINE_TABLE[i + 1] - SINE_TABLE[i]) * (x - i);
}

// Two-pole state-variable filter.
// The cutoff is taken every CONTROL_STEP samples: envelopes move it slowly.
constexpr int CONTROL_STEP = 16;
// Holds the running state of one filter, so each note makes its own. The q argument is damping: a
// smaller value resonates more. Mode 0 returns the low-pass, 1 the band-pass and any other the
// high-pass output.
struct Svf {
    double low = 0, band = 0, f = 0;
    int tick = 0;
    double run(double x, double cutoff, double q, int mode = 0) {
        // tick starts at 0, so the first call sets f; the next fifteen calls ignore the cutoff
        // passed in.
        if (tick-- == 0) {
            tick = CONTROL_STEP - 1;
            // This is 2 sin(pi * cutoff / RATE), with the phase in cycles. The limit of RATE / 6,
            // or 7350 Hz, holds f at 1 or below; the 8000 Hz asked for by hat is cut to it.
            f = 2 * sine(std::min(cutoff, RATE / 6.0) / RATE / 2);
        }
        low += f * band;
        double high = x - low - q * band;
        band += f * high;
        return mode == 0 ? low : mode == 1 ? band : high;
    }
};

// Naive saw with a polyBLEP correction at the wrap.
double saw(double &ph, double inc) {
    // Advances the caller's phase in place. inc is the frequency over RATE and must stay below 1,
    // because only one wrap is taken off.
    ph += inc;
    if (ph >= 1)
        ph -= 1;
    double v = 2 * ph - 1;
    // The plain wave would jump from 1 to -1 here, which aliases. The corrections bend the last
    // sample before and the first after the wrap so that both sides approach 0 at the jump and
    // fade out one inc away from it.
    if (ph < inc) {
        double t = ph / inc;
        v -= t + t - t * t - 1;
    } else if (ph > 1 - inc) {
        double t = (ph - 1) / inc;
        v -= t * t + t + t + 1;
    }
    return v;
}

// Gain at t seconds into a note held for len seconds; a, d and rel are seconds too, and sus is a
// level.
double env_adsr(double t, double len, double a, double d, double sus, double rel) {
    double v;
    if (t < a)
        v = t / a;
    else if (t < a + d)
        v = 1 - (1 - sus) * (t - a) / d;
    else
        v = sus;
    // The release scales whatever level the first part gives, so a note shorter than its attack
    // still fades out. It reaches 0 at len + rel, which is why callers render past len.
    if (t > len)
        v *= std::max(0.0, 1 - (t - len) / rel);
    return v;
}

// The same generator as Rng, scaled to -1 to just below 1, but with no substitute for a zero
// state. Callers therefore pass seed | 1.
struct Noise {
    uint64_t s;
    double next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (s >> 11) * (2.0 / 9007199254740992.0) - 1;
    }
};

void kick(Bus &b, size_t at, double vel) {
    double ph = 0;
    for (size_t i = 0; i < RATE * 0.45; i++) {
        double t = static_cast<double>(i) / RATE;
        double f = 46 + 110 * std::exp(-t * 28);
        // The phase is summed sample by sample because the pitch falls, from 156 Hz towards 46 Hz;
        // multiplying the current frequency by t would give a wrong pitch.
        ph += f / RATE;
        // The second term is a click of 4 ms that falls in a straight line to 0 and marks the
        // attack.
        double v = sine(ph) * std::exp(-t * 7.5) + (t < 0.004 ? 0.4 * (1 - t / 0.004) : 0);
        b.add(at + i, 0.9 * vel * v, 0);
    }
}

void snare(Bus &b, size_t at, double vel, uint64_t seed) {
    Noise n{seed | 1};
    Svf f;
    for (size_t i = 0; i < RATE * 0.25; i++) {
        double t = static_cast<double>(i) / RATE;
        double tone = sine(185 * t) * std::exp(-t * 30);
        // Band-passed noise makes the rattle; it decays about half as fast as the 185 Hz tone and
        // so outlasts it.
        double noise = f.run(n.next(), 2400, 0.7, 1) * std::exp(-t * 16);
        b.add(at + i, vel * (0.35 * tone + 0.9 * noise), -0.08);
    }
}

void hat(Bus &b, size_t at, double vel, bool open, uint64_t seed) {
    Noise n{seed | 1};
    Svf f;
    // Decay and length go together: by the end of its 0.07 s a closed hat is down to about 2
    // percent, an open one after 0.3 s to about 7, so the cut is faint.
    double decay = open ? 9 : 55;
    for (size_t i = 0; i < RATE * (open ? 0.3 : 0.07); i++) {
        double t = static_cast<double>(i) / RATE;
        b.add(at + i, vel * 0.32 * f.run(n.next(), 8000, 0.6, 2) * std::exp(-t * decay), 0.35);
    }
}

void bass_note(Bus &b, const Song &s, size_t at, size_t len, double hz, double vel) {
    double ph = 0, ph2 = 0;
    Svf f;
    // The extra 0.05 s covers the longest release used below.
    size_t total = len + RATE / 20;
    for (size_t i = 0; i < total; i++) {
        double t = static_cast<double>(i) / RATE, lt = static_cast<double>(len) / RATE;
        double v;
        switch (s.bass) {
        case SUB:
            ph += hz / RATE;
            v = sine(ph) + 0.25 * sine(2 * ph);
            v *= env_adsr(t, lt, 0.005, 0.1, 0.8, 0.05);
            break;
        case ACID:
            // The cutoff falls from 1980 Hz towards 180 Hz, so each note opens bright and closes
            // quickly.
            v = f.run(saw(ph, hz / RATE), 180 + 1800 * std::exp(-t * 9), 0.35);
            v *= env_adsr(t, lt, 0.003, 0.15, 0.6, 0.04) * 1.2;
            break;
        default:
            ph += hz / RATE;
            ph2 += hz * 2.0 / RATE;
            // Phase modulation: ph2 runs an octave up and bends the phase of ph by up to 1.2
            // radians. Phases here are in cycles, hence the division by 2 pi. They need no
            // wrapping, as sine uses just the fraction.
            v = sine(ph + 1.2 / (2 * PI) * std::exp(-t * 12) * sine(ph2)) * std::exp(-t * 3.5);
            v *= env_adsr(t, lt, 0.002, 0.05, 1, 0.05);
        }
        b.add(at + i, 0.5 * vel * v, 0);
    }
}

void keys_note(Bus &b, const Song &s, size_t at, size_t len, double hz, double vel, double pan, uint64_t seed) {
    double lt = static_cast<double>(len) / RATE;
    // Release in seconds. It sets both the envelope and the number of samples rendered, so the two
    // cannot drift apart.
    double rel = s.keys == PAD ? 0.5 : s.keys == ORGAN ? 0.08 : 0.3;
    size_t total = len + static_cast<size_t>(rel * RATE);
    // The second oscillator starts off phase so that the two saws of the pad do not begin as one.
    double ph1 = 0, ph2 = 0.37, ph3 = 0;
    Svf f;
    for (size_t i = 0; i < total; i++) {
        double t = static_cast<double>(i) / RATE, v;
        switch (s.keys) {
        case PAD: {
            // Detuned by 0.4 percent each way: a 220 Hz note sounds as 220.88 and 219.12 Hz, which
            // beat about 1.8 times a second.
            double x = saw(ph1, hz * 1.004 / RATE) + saw(ph2, hz * 0.996 / RATE);
            v = 0.5 * f.run(x, s.cutoff * (0.8 + 0.2 * sine(0.3 * t)), 0.9);
            v *= env_adsr(t, lt, 0.25, 0.3, 0.85, rel);
            break;
        }
        case EPIANO:
            ph1 += hz / RATE;
            v = sine(ph1 + (0.2 + 1.6 * std::exp(-t * 5)) / (2 * PI) * sine(ph1)) * std::exp(-t * 1.6);
            v *= env_adsr(t, lt, 0.003, 0.1, 1, rel) * 0.9;
            break;
        case ORGAN:
            ph1 += hz / RATE;
            v = 0.55 * sine(ph1) + 0.3 * sine(2 * ph1) + 0.15 * sine(3 * ph1) + 0.08 * sine(4 * ph1);
            v *= env_adsr(t, lt, 0.01, 0.05, 0.9, rel) * 0.6;
            break;
        default:
            ph3 += hz / RATE;
            // The cutoff drops quickly towards 300 Hz, which gives each arpeggio note a plucked
            // start.
            v = f.run(saw(ph1, hz / RATE) * 0.6 + 0.4 * sine(ph3), s.cutoff * 1.5 * std::exp(-t * 6) + 300, 0.5);
            v *= env_adsr(t, lt, 0.002, 0.12, 0.3, rel);
        }
        b.add(at + i, 0.22 * vel * v, pan);
    }
    (void)seed;
}

void lead_note(Bus &b, const Song &s, size_t at, size_t len, double hz, double vel, uint64_t seed) {
    double lt = static_cast<double>(len) / RATE;
    size_t total = len + RATE / 4;
    double ph = 0, ph2 = 0;
    Svf f;
    Noise breath{seed | 1};
    if (s.lead == PLUCK) {
        // Karplus-Strong string
        size_t n = std::max<size_t>(2, static_cast<size_t>(RATE / hz));
        // The loop is about one period long, and that length sets the pitch: 440 Hz gives 100
        // samples. It is filled with noise, which supplies the overtones of the pluck.
        std::vector<double> line(n);
        Noise z{seed | 1};
        for (double &x : line)
            x = z.next();
        size_t k = 0;
        double prev = 0;
        for (size_t i = 0; i < total + RATE / 2; i++) {
            double x = line[k];
            // Averaging neighbouring samples dulls the high overtones first, as on a real string;
            // 0.996 adds a small loss on each pass.
            line[k] = 0.996 * 0.5 * (x + prev);
            prev = x;
            k = (k + 1) % n;
            double t = static_cast<double>(i) / RATE;
            // The string rings 0.4 s beyond the note, then fades over 0.125 s. It is silent at
            // 0.525 s past the note, before the loop ends at 0.75 s.
            b.add(at + i, 0.45 * vel * x * (t > lt + 0.4 ? std::max(0.0, 1 - (t - lt - 0.4) * 8) : 1), -0.25);
        }
        return;
    }
    for (size_t i = 0; i < total; i++) {
        double t = static_cast<double>(i) / RATE, v;
        // Vibrato of 0.4 percent at 5.5 Hz, which grows over the first quarter second so that the
        // note starts steady.
        double vib = 1 + 0.004 * sine(5.5 * t) * std::min(1.0, t * 4);
        switch (s.lead) {
        case SQUARE: {
            // This phase has to be wrapped, unlike those passed to sine, because it is compared
            // with the pulse width, which wanders between 0.3 and 0.7.
            ph += hz * vib / RATE;
            if (ph >= 1)
                ph -= 1;
            double pw = 0.5 + 0.2 * sine(0.7 * t);
            v = f.run(ph < pw ? 1.0 : -1.0, 1200 + 2600 * std::exp(-t * 6), 0.6) *
                env_adsr(t, lt, 0.01, 0.1, 0.7, 0.12);
            v *= 0.5;
            break;
        }
        case BELL:
            ph += hz / RATE;
            ph2 += hz * 3.5 / RATE;
            v = sine(ph + 2.2 / (2 * PI) * std::exp(-t * 4) * sine(ph2)) * std::exp(-t * 2.2) *
                env_adsr(t, lt, 0.002, 0.01, 1, 0.2);
            v *= 0.7;
            break;
        default: { // breathy flute: sine and a touch of filtered noise
            ph += hz * vib / RATE;
            v = (sine(ph) + 0.12 * f.run(breath.next(), hz * 2, 1.2, 1)) * env_adsr(t, lt, 0.06, 0.1, 0.85, 0.15);
            v *= 0.6;
        }
        }
        b.add(at + i, 0.5 * vel * v, -0.2);
    }
}

// Feedback delay across the two channels, for the lead.
void ping_pong(Bus &b, size_t delay, double feedback, double mix) {
    // The copies collect the echoes, each channel fed from the other. Reading positions that
    // already hold echoes is what makes them repeat.
    std::vector<float> l = b.l, r = b.r;
    for (size_t i = delay; i < l.size(); i++) {
        l[i] += static_cast<float>(feedback * r[i - delay]);
        r[i] += static_cast<float>(feedback * l[i - delay]);
    }
    for (size_t i = 0; i < l.size(); i++) {
        // The difference is the echo part alone, so the dry signal keeps its level. A pulse of 1
        // on the left returns as 0.35 * 0.3 = 0.105 on the right after one delay and as about
        // 0.037 on the left after two.
        b.l[i] += static_cast<float>(mix * (l[i] - b.l[i]));
        b.r[i] += static_cast<float>(mix * (r[i] - b.r[i]));
    }
}

// A small room: four damped combs in parallel, then two all-passes (after Schroeder), one set a side
// with slightly different lengths for width.
struct Reverb {
    static constexpr int COMBS[4] = {1116, 1188, 1277, 1356}, PASSES[2] = {556, 441};
    std::vector<double> comb[4], pass[2];
    size_t ci[4] = {}, pi[2] = {};
    double damp[4] = {};
    // spread is added to the length of each delay line, in samples; render uses 0 and 23 so that
    // the two sides differ.
    explicit Reverb(int spread) {
        for (int k = 0; k < 4; k++)
            comb[k].assign(COMBS[k] + spread, 0);
        for (int k = 0; k < 2; k++)
            pass[k].assign(PASSES[k] + spread, 0);
    }
    double run(double x) {
        double out = 0;
        for (int k = 0; k < 4; k++) {
            double y = comb[k][ci[k]];
            // A one-pole low-pass inside the loop makes high notes die sooner. The feedback of 0.8
            // must stay below 1 or the room would build up instead of fading.
            damp[k] = 0.7 * y + 0.3 * damp[k];
            comb[k][ci[k]] = x + 0.8 * damp[k];
            ci[k] = (ci[k] + 1) % comb[k].size();
            out += y;
        }
        for (int k = 0; k < 2; k++) {
            double b = pass[k][pi[k]];
            pass[k][pi[k]] = out + 0.5 * b;
            out = b - 0.5 * out;
            pi[k] = (pi[k] + 1) % pass[k].size();
        }
        return out * 0.25;
    }
};

// Renders the piece into interleaved-free float channels in [-1, 1].
void render(uint64_t seed, std::vector<float> &left, std::vector<float> &right) {
    Song s = compose(seed);
    // A second sequence for the details, separate from the one in compose, so that a draw added
    // here leaves tempo, key and instruments as they were.
    Rng r(seed ^ 0xA5A5A5A5u);
    const double beat = 60.0 / s.bpm;
    const int steps = s.meter * 4; // sixteenths per bar
    const double step = beat / 4;
    const size_t n = static_cast<size_t>((s.bars * s.meter * beat + TAIL_SECONDS) * RATE);
    Bus drums(n), bass(n), keys(n), lead(n);
    // At 120 bpm a sixteenth is 0.125 s. With swing 0.2, step 1 of bar 1 in 4/4 falls at 17 *
    // 0.125 + 0.025 = 2.15 s. Even steps stay on the grid.
    auto at = [&](int bar, double st) { // sample index of a sixteenth, with swing on the off-sixteenths
        double sw = (static_cast<int>(st) % 2 == 1) ? s.swing * step : 0;
        return static_cast<size_t>(((bar * steps + st) * step + sw) * RATE);
    };

    // a two-bar motif in scale degrees, varied on repeats
    struct Note {
        // st and len count sixteenths, with st running from the start of the two bars; deg is a
        // scale degree.
        int st, len, deg;
    };
    std::vector<Note> motif;
    for (int st = 0, deg = r.below(5); st < 2 * steps;) {
        // Repeated entries are weights: lengths 2 and 4 come up twice as often as 1, 3 or 6.
        int len = std::vector<int>{2, 2, 4, 4, 6, 1, 3}[r.below(7)];
        if (r.uni() < 0.82)
            motif.push_back({st, std::min(len, 2 * steps - st), deg});
        // Time and pitch move on even when the note was left out, and that gap is the rest.
        st += len;
        deg += std::vector<int>{-2, -1, -1, 0, 1, 1, 2, 3, -3}[r.below(9)];
        deg = std::clamp(deg, -2, 9);
    }

    const int *prev_chord_deg = nullptr;
    (void)prev_chord_deg;
    for (int bar = 0; bar < s.bars; bar++) {
        // A piece longer than eight bars gets an intro, a second progression and a last bar
        // without melody. With 16 bars, bars 0 to 3 are the intro, and bars 4 to 7 and 12 to 15
        // use prog_b. Shorter pieces have the melody throughout and only prog_a.
        int section = bar / 4; // four bars each
        bool last = bar == s.bars - 1;
        const int *prog = (section % 2 == 1 && s.bars > 8) ? s.prog_b : s.prog_a;
        int chord = prog[bar % 4];
        bool intro = section == 0 && s.bars > 8;
        bool melody = !intro && !(last && s.bars > 8);

        // drums
        if (!intro || bar % 4 >= 2) {
            for (int st = 0; st < steps; st++) {
                bool k = s.kick[st] == '1' && !intro, sn = s.snare[st] == '1';
                // Waltz time replaces the table patterns: a kick on the first beat and at times on
                // the third, a snare on the second beat and in the middle of the third.
                if (s.meter == 3)
                    k = st == 0 || (st == 8 && r.uni() < 0.5), sn = st == 4 || st == 10;
                // a rising snare fill closes every eight bars
                bool fill = bar % 8 == 7 && !intro && !last && st >= steps - 4;
                // The four steps of a fill get 0.3, 0.4, 0.5 and 0.6; ordinary hits vary a little
                // around 0.6.
                double sv = fill ? 0.3 + 0.1 * (st - (steps - 4)) : 0.55 + 0.1 * r.uni();
                if (k)
                    kick(drums, at(bar, st), 0.95);
                // The seed differs for each bar and step, as a bar has fewer than 64 steps, so
                // repeated hits do not share the same noise.
                if ((sn || fill) && !intro)
                    snare(drums, at(bar, st), sv, seed + bar * 64 + st);
                bool h = !fill && (s.sixteenth_hats ? true : st % 2 == 0);
                if (h)
                    hat(drums, at(bar, st), (st % 4 == 0 ? 0.5 : 0.33) * (0.8 + 0.4 * r.uni()),
                        st % 8 == 6 && !s.sixteenth_hats, seed * 31 + bar * 64 + st);
            }
        }
        // A closing kick on the downbeat after the last bar; it rings within the tail.
        if (last)
            kick(drums, at(bar + 1, 0), 0.8);

        // bass: the chord's root, with a rhythm of its own
        int broot = degree_note(s, chord, 0);
        for (int st = 0; st < steps; st += 2) {
            // Step 0 always plays. Other beats play with a chance of 0.7 + 0.3 * 0.3 = 0.79, and
            // the eighths between them with 0.3. The short-circuits decide how many numbers are
            // drawn, so reordering the terms changes what follows.
            bool play = st == 0 || (st % 4 == 0 && r.uni() < 0.7) || (r.uni() < 0.3);
            if (intro && st != 0)
                play = false;
            if (!play)
                continue;
            // Steps 6 and 14, just ahead of a beat, sometimes jump an octave up.
            int note = broot + ((st == 6 || st == 14) && r.uni() < 0.4 ? 12 : 0);
            bass_note(bass, s, at(bar, st), static_cast<size_t>(step * (st == 0 ? 3.5 : 1.6) * RATE), midi_hz(note),
                      0.9);
        }

        // keys: the chord as a triad, or broken up as an arpeggio
        int tones[4] = {degree_note(s, chord, 1), degree_note(s, chord + 2, 1), degree_note(s, chord + 4, 1),
                        degree_note(s, chord + 7, 1)};
        // Notes above 72 fold down by octaves, 76 to 64 for instance, so high chords turn into
        // inversions and the keys stay in the middle range.
        for (int &t : tones)
            while (t > 72)
                t -= 12;
        if (s.keys == ARP) {
            for (int st = 0; st < steps; st += 2) {
                int t = tones[(st / 2) % 4];
                keys_note(keys, s, at(bar, st), static_cast<size_t>(step * 1.8 * RATE), midi_hz(t), 0.9,
                          (st % 4 ? 0.5 : -0.5), seed);
            }
        } else {
            // The electric piano holds half a bar and is struck again at mid-bar; the others hold
            // nearly the whole bar, which leaves a small gap before the next chord.
            size_t len = static_cast<size_t>(s.meter * beat * RATE * (s.keys == EPIANO ? 0.5 : 0.97));
            for (int i = 0; i < 3; i++) {
                keys_note(keys, s, at(bar, 0), len, midi_hz(tones[i]), 0.8, -0.6 + 0.6 * i, seed + i);
                if (s.keys == EPIANO)
                    keys_note(keys, s, at(bar, steps / 2), len, midi_hz(tones[i]), 0.6, -0.6 + 0.6 * i, seed);
            }
        }

        // melody: the motif, fitted over the chord; every other section sits higher
        if (melody) {
            int lift = (section % 2 == 0) ? 0 : 2;
            for (const Note &m : motif) {
                // Even bars play the first half of the motif, odd bars the second. In 4/4 a note
                // at step 20 gives 20 in an even bar and is skipped, and 4 in an odd one.
                int st = m.st - (bar % 2) * steps;
                if (st < 0 || st >= steps)
                    continue;
                int deg = m.deg + lift;
                // Applies to the note that reaches the end of every fourth bar, so each phrase
                // comes to rest.
                if (bar % 4 == 3 && st + m.len >= steps)
                    deg = chord; // phrase ends on the chord's root
                size_t len = static_cast<size_t>(m.len * step * RATE * 0.92);
                lead_note(lead, s, at(bar, st), len, midi_hz(degree_note(s, deg, 2)), 0.8 + 0.2 * r.uni(),
                          seed + bar * 64 + st);
            }
        }
    }
    // Three quarters of a beat, a dotted eighth, so the echoes fall between the beats. It has to
    // run before the mix below, which also sends the echoes into the room.
    ping_pong(lead, static_cast<size_t>(beat * 0.75 * RATE), 0.35, 0.3);

    left.assign(n, 0);
    right.assign(n, 0);
    Reverb room_l(0), room_r(23);
    // Slightly above zero, so that the gain stays finite even if the mix were silent.
    double power = 1e-12;
    for (size_t i = 0; i < n; i++) {
        // The bass is left out of the reverb sends and the drums barely enter, which keeps the low
        // end clear.
        double send_l = 0.05 * drums.l[i] + 0.3 * keys.l[i] + 0.35 * lead.l[i];
        double send_r = 0.05 * drums.r[i] + 0.3 * keys.r[i] + 0.35 * lead.r[i];
        left[i] = static_cast<float>(0.9 * drums.l[i] + bass.l[i] + keys.l[i] + lead.l[i] + room_l.run(send_l));
        right[i] = static_cast<float>(0.9 * drums.r[i] + bass.r[i] + keys.r[i] + lead.r[i] + room_r.run(send_r));
        power += left[i] * left[i] + right[i] * right[i];
    }
    // bring the mix to a common loudness; tanh rounds off the drum peaks
    const double gain = TARGET_RMS / std::sqrt(power / (2 * n)), fade_in = 0.01 * RATE, fade_out = 1.2 * RATE;
    for (size_t i = 0; i < n; i++) {
        // Fades of 10 ms and 1.2 s, so the file neither starts nor stops with a click.
        double g = std::min(1.0, i / fade_in) * std::min(1.0, (n - i) / fade_out);
        // Quiet samples pass almost unchanged and loud ones bend towards 0.95: after the gain, 0.1
        // becomes about 0.0996 and 2 becomes about 0.92. Nothing exceeds PEAK.
        left[i] = static_cast<float>(g * PEAK * std::tanh(left[i] * gain / PEAK));
        right[i] = static_cast<float>(g * PEAK * std::tanh(right[i] * gain / PEAK));
    }
}

// ---- the file ----

void put_be32(std::vector<unsigned char> &o, uint32_t v) {
    for (int i = 3; i >= 0; i--)
        o.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Text of an ID3v2.3 frame: ISO-8859-1 when it is plain ASCII, else UTF-16 with a byte-order mark.
std::vector<unsigned char> id3_text(const std::string &utf8) {
    std::vector<unsigned char> o;
    bool ascii = std::all_of(utf8.begin(), utf8.end(), [](unsigned char c) { return c < 0x80; });
    // The frame's encoding byte: 0 for ISO-8859-1, 1 for UTF-16.
    o.push_back(ascii ? 0 : 1);
    if (ascii) {
        for (unsigned char c : utf8)
            o.push_back(c);
        return o;
    }
    // The mark FF FE announces little-endian order, so unit must write the low byte first.
    o.push_back(0xFF);
    o.push_back(0xFE);
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        uint32_t cp;
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3
        // A9, extra is 1, C3 leaves 3, and (3 << 6) | 0x29 gives 0xE9. The loop bound stops a
        // sequence cut off at the end of the text from reading past it.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); k++)
            cp = (cp << 6) | (utf8[i + k] & 0x3F);
        i += extra + 1;
        auto unit = [&](uint32_t u) {
            o.push_back(u & 0xFF);
            o.push_back(u >> 8);
        };
        // Code points beyond 16 bits become a surrogate pair: U+1F3B5 less 0x10000 is 0xF3B5,
        // which gives D83C and DFB5.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return o;
}

std::vector<unsigned char> id3_tag(const Track &t) {
    std::vector<unsigned char> frames;
    auto frame = [&](const char *id, const std::vector<unsigned char> &body) {
        frames.insert(frames.end(), id, id + 4);
        // In version 2.3 a frame size is a plain big-endian number, unlike the tag size further
        // down.
        put_be32(frames, static_cast<uint32_t>(body.size()));
        frames.push_back(0);
        frames.push_back(0);
        frames.insert(frames.end(), body.begin(), body.end());
    };
    frame("TIT2", id3_text(t.title));
    frame("TPE1", id3_text(t.credit));
    // encoding byte, description and its terminator, then the value
    std::string stamp = std::string(1, '\0') + "trackgen" + std::string(1, '\0') + stamp_of(t);
    // The stamp is stored as plain bytes, so up_to_date can find it by a simple search without
    // parsing the frames.
    frame("TXXX", std::vector<unsigned char>(stamp.begin(), stamp.end()));
    std::vector<unsigned char> tag = {'I', 'D', '3', 3, 0, 0};
    // Counts the frames without the ten-byte header and is written seven bits to a byte, so no
    // byte looks like the start of an MPEG frame. A size of 300 is stored as 0, 0, 2, 44.
    uint32_t size = static_cast<uint32_t>(frames.size());
    for (int i = 3; i >= 0; i--)
        tag.push_back((size >> (7 * i)) & 0x7F); // sync-safe
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

// Builds the complete file in memory. The LAME handle and the buffers belong to the call, so
// several threads can encode at once; each return after lame_init succeeds closes the handle.
bool encode(const Track &t, std::vector<unsigned char> &out, std::string &err) {
    std::vector<float> l, r;
    render(fnv64(t.name), l, r);
    lame_global_flags *gf = lame_init();
    if (!gf) {
        err = "lame_init failed";
        return false;
    }
    lame_set_in_samplerate(gf, RATE);
    lame_set_out_samplerate(gf, RATE);
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_brate(gf, BITRATE);
    lame_set_quality(gf, LAME_QUALITY);
    lame_set_bWriteVbrTag(gf, 1);
    // The tag from id3_tag is already placed ahead of the audio, so LAME must not write one of its
    // own.
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        err = "lame_init_params failed";
        return false;
    }
    out = id3_tag(t);
    // Where LAME's first frame begins; the Info frame is copied back to this spot at the end.
    const size_t audio_start = out.size();
    const int chunk = 8192;
    // LAME's documented worst case for a call: 1.25 bytes a sample plus 7200.
    std::vector<unsigned char> buf(chunk * 5 / 4 + 7200);
    for (size_t i = 0; i < l.size(); i += chunk) {
        int n = static_cast<int>(std::min<size_t>(chunk, l.size() - i));
        int got = lame_encode_buffer_ieee_float(gf, &l[i], &r[i], n, buf.data(), static_cast<int>(buf.size()));
        if (got < 0) {
            lame_close(gf);
            err = "encoding failed";
            return false;
        }
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    // Frames still held in the encoder come out here; without this the end of the piece would be
    // lost.
    int got = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (got > 0)
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    // the first frame was a placeholder for the Info frame with the stream's length
    size_t tag_len = lame_get_lametag_frame(gf, buf.data(), buf.size());
    // Overwrites bytes in place, so the length of the file does not change. It has to follow the
    // flush, when the totals are known, and precede lame_close, which frees the handle.
    if (tag_len > 0 && audio_start + tag_len <= out.size())
        std::copy_n(buf.begin(), tag_len, out.begin() + audio_start);
    lame_close(gf);
    return true;
}

// A file that is missing or cannot be opened counts as out of date and so gets made.
bool up_to_date(const std::string &path, const std::string &stamp) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string head(STAMP_SEARCH, '\0');
    // Shrinks the text to what was read, so a short file is handled too.
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    return head.compare(0, 3, "ID3") == 0 && head.find(stamp) != std::string::npos;
}

// The temporary name is short: a track name may already use the whole 255 bytes a name may have.
bool write_file(const std::string &dir, const std::string &name, size_t index,
                const std::vector<unsigned char> &bytes, std::string &err) {
    std::string path = dir + "/" + name;
    // In the same folder as the target, because rename works only within one file system. The
    // process id and the index keep runs and threads from sharing a name.
    std::string tmp = dir + "/" + TEMP_PREFIX + std::to_string(getpid()) + "-" + std::to_string(index) + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        err = tmp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so that it runs even after a failed write. Its result
    // counts because buffered data may only reach the disk there.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        // The message is built before the remove, which could change errno.
        err = path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Removes MP3 files the list does not name, and temporary files left by an interrupted run.
void prune(const std::string &dir, const std::vector<Track> &tracks) {
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    for (const Track &t : tracks)
        names.push_back(t.name);
    // binary_search below needs the names sorted.
    std::sort(names.begin(), names.end());
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        bool mp3 = n.size() > 4 && n.compare(n.size() - 4, 4, ".mp3") == 0;
        bool tmp = n.compare(0, std::strlen(TEMP_PREFIX), TEMP_PREFIX) == 0;
        if ((mp3 && !std::binary_search(names.begin(), names.end(), n)) || tmp)
            std::remove((dir + "/" + n).c_str());
    }
    closedir(d);
}

} // namespace

int main(int argc, char **argv) {
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    bool pruning = false;
    std::vector<const char *> args;
    for (int i = 1; i < argc; i++) {
        // atoi gives 0 for text that is not a number, which the check below turns into the usage
        // message.
        if (std::strcmp(argv[i], "--jobs") == 0 && i + 1 < argc)
            jobs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--prune") == 0)
            pruning = true;
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2 || jobs < 1) {
        std::fprintf(stderr, "usage: trackgen [--jobs N] [--prune] TRACKS.tsv OUTDIR\n");
        return 2;
    }
    std::string dir = args[1];
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "trackgen: output folder %s does not exist\n", dir.c_str());
        return 2;
    }
    std::vector<Track> tracks;
    if (!read_list(args[0], tracks))
        return 2;
    // Has to run before the workers start, since it deletes whatever bears the temporary prefix,
    // and their unfinished files do too.
    if (pruning)
        prune(dir, tracks);

    // Holds pointers into tracks, so that vector must not change until the threads have joined.
    std::vector<const Track *> todo;
    for (const Track &t : tracks)
        if (!up_to_date(dir + "/" + t.name, stamp_of(t)))
            todo.push_back(&t);

    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    std::mutex report;
    auto worker = [&]() {
        // next++ hands each index to one worker, and a worker that finds none left stops. No lock
        // is needed, as the tracks are only read and each one has its own output file.
        for (size_t i; (i = next++) < todo.size();) {
            const Track &t = *todo[i];
            std::vector<unsigned char> bytes;
            std::string err;
            if (!encode(t, bytes, err) || !write_file(dir, t.name, i, bytes, err)) {
                std::lock_guard<std::mutex> lock(report);
                std::fprintf(stderr, "trackgen: %s: %s\n", t.name.c_str(), err.c_str());
                // A failed track is counted and the worker goes on with the next, so one bad track
                // does not stop the run.
                failed++;
            }
        }
    };
    std::vector<std::thread> pool;
    // No more threads than tracks to make, and none at all when everything is up to date.
    for (int i = 0; i < std::min<int>(jobs, static_cast<int>(todo.size())); i++)
        pool.emplace_back(worker);
    for (std::thread &th : pool)
        th.join();
    std::printf("trackgen: %zu tracks, %zu made, %zu up to date\n", tracks.size(), todo.size() - failed,
                tracks.size() - todo.size());
    // 1 means some tracks failed; 2 is used above for bad arguments, a missing folder or a faulty
    // list.
    return failed ? 1 : 0;
}
