// skingen: paints one skin photo, a full-frame close-up of a material surface, and writes it as a
// baseline JFIF JPEG of 640 x 400 pixels.
//
//   skingen NAME OUT.jpg    paint the skin NAME ("wood-03") into OUT.jpg
//   skingen --list          print the skin names, one a line
//
// Everything is computed from the name with integer hashes and plain float arithmetic, so the same
// source gives the same bytes. The file is written to a temporary name beside OUT and renamed when
// complete.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The buffers in Image, Field and blur are sized from these two numbers. Several painters also use
// fixed pixel positions, such as the weld seam at x 410 and the window bar at x 470, so a new size
// shifts their composition as well as growing the canvas.
constexpr int W = 640, H = 400;
constexpr long MIN_BYTES = 16 * 1024; // the photos stay within about 14 KB to 100 KB
// Together with MIN_BYTES this gives encode_in_range its window of 16384 to 98304 bytes, both ends
// included.
constexpr long MAX_BYTES = 96 * 1024;
// Fourteen steps of 4 down from 86 land exactly on 30, the floor of the downward search; the
// upward search goes one at a time to 97.
constexpr int START_QUALITY = 86;
constexpr float PI = 3.14159265358979f;

// The index of a name here is the index used in PAINTERS, so both lists must keep the same order.
// The name is also hashed into the seed, so renaming a material repaints its five pictures.
const char *const MATERIALS[] = {"cement", "rust",    "wood",   "plants", "vinyl",   "stainless", "sand",
                                 "marble", "leather", "carbon", "brick",  "granite", "slate",     "copper",
                                 "brass",  "denim",   "paper",  "glass",  "water",   "bark"};
// Painters index their colour and size tables directly with the variant and have five rows in
// them, so raising this number needs a new row in those tables first.
constexpr int VARIANTS = 5;

// ---- small maths ----

struct C3 {
    // A channel of 1 stands for 255. Painters may push values above 1 or below 0 while adding
    // light; the limit is applied in to_rgb8.
    float r = 0, g = 0, b = 0;
};
C3 operator+(C3 a, C3 b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
C3 operator-(C3 a, C3 b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
C3 operator*(C3 a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
// Channel by channel, which makes it a tint: multiplying by rgb(255, 246, 230) keeps red as it is
// and lowers blue to about 90 percent.
C3 operator*(C3 a, C3 b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
// The weight is not clamped, so a t outside 0 to 1 runs past the two colours. Callers with free
// noise wrap it in clamp01 or smooth.
C3 mix(C3 a, C3 b, float t) {
    return a + (b - a) * t;
}
C3 rgb(int r, int g, int b) {
    return {r / 255.f, g / 255.f, b / 255.f};
}

float clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// The edges may be given in falling order, which turns the ramp round: smooth(0.22, 0.08, 0.15)
// has t = -0.07 / -0.14 = 0.5 and returns 0.5, while values above 0.22 give 0 and values below
// 0.08 give 1. The painters use this form for "near the centre" masks. The two edges must differ,
// since their difference is the divisor.
float smooth(float e0, float e1, float v) {
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
// Subtracting the floor keeps a repeating pattern running the same way through zero: -0.25 gives
// 0.75, not -0.25.
float fract(float v) {
    return v - std::floor(v);
}

// Works wholly in unsigned 32-bit arithmetic, where overflow wraps by definition, so negative cell
// coordinates are fine and the result is the same on any machine. Changing a constant or a shift
// repaints every skin.
uint32_t hash3(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h =
        seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    // The shift and multiply rounds carry high bits down into the low ones. Painters rely on that
    // when they pick cells with a remainder such as id % 9.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}
// Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is 16777215 /
// 16777216 and 1 itself cannot occur.
float hashf(int32_t x, int32_t y, uint32_t seed) {
    return (hash3(x, y, seed) >> 8) * (1.f / 16777216.f);
}

// Deterministic generator for placing shapes.
struct Rng {
    uint64_t s;
    // The added 1 gives seed 0 the state 1. An xorshift state of 0 would stay 0 for good.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Advances the state by three xorshifts and returns its bits 16 to 47, leaving out the lowest
    // ones.
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
    float uni() { return (next() & 0xFFFFFF) * (1.f / 16777216.f); }
    // Takes exactly one number from the sequence, so adding, dropping or reordering a call changes
    // what follows it.
    float range(float a, float b) { return a + (b - a) * uni(); }
};

// Gradient noise in about [-1, 1].
struct Noise {
    uint32_t seed;
    // Turns the hash of a lattice corner into an angle and returns the dot product of that unit
    // vector with the offset from the corner to the point.
    float grad(int ix, int iy, float dx, float dy) const {
        float a = hashf(ix, iy, seed) * 2 * PI;
        return std::cos(a) * dx + std::sin(a) * dy;
    }
    float operator()(float x, float y) const {
        // Floor rather than a cast: x = -0.3 belongs to cell -1 with fx = 0.7. Truncation would
        // fold the cells on both sides of zero together.
        int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        float fx = x - ix, fy = y - iy;
        // The quintic has zero slope and zero curvature at 0 and 1, so neighbouring cells meet
        // without a visible grid, which relight would otherwise bring out as lines.
        float u = fx * fx * fx * (fx * (fx * 6 - 15) + 10), v = fy * fy * fy * (fy * (fy * 6 - 15) + 10);
        float a = grad(ix, iy, fx, fy), b = grad(ix + 1, iy, fx - 1, fy);
        float c = grad(ix, iy + 1, fx, fy - 1), d = grad(ix + 1, iy + 1, fx - 1, fy - 1);
        // Noise from unit vectors in two dimensions peaks near 0.707, at the middle of a cell;
        // 1.41 stretches that to about 1. At the lattice points themselves the value is 0.
        return 1.41f * lerp(lerp(a, b, u), lerp(c, d, u), v);
    }
    // Adds octaves of doubling detail and falling weight, then divides by the total weight so that
    // the range does not depend on their number. Three octaves at gain 0.5 weigh 1, 0.5 and 0.25
    // and are divided by 1.75. At least one octave is needed, or the division is 0 / 0.
    float fbm(float x, float y, int oct, float gain = 0.5f) const {
        float sum = 0, amp = 1, norm = 0;
        for (int i = 0; i < oct; i++) {
            // Octave seeds lie 101 apart, while the painters' own noise seeds lie within a few
            // dozen of s. So octave 1 of one noise does not repeat octave 0 of another.
            Noise n{seed + 101u * i};
            sum += amp * n(x, y);
            norm += amp;
            amp *= gain;
            // The factor is slightly off 2 and an offset is added so that the lattice points of
            // the octaves, where noise is 0, do not fall on top of one another.
            x = x * 2.03f + 17.1f;
            y = y * 2.03f - 9.7f;
        }
        return sum / norm;
    }
    // sum of absolute octaves, in [0, 1]: billows and veins
    float turb(float x, float y, int oct) const {
        // Taking the absolute value folds the noise at its zero crossings and leaves sharp creases
        // there, so low results trace lines. The acid wash in denim uses this for its veins.
        float sum = 0, amp = 1, norm = 0;
        for (int i = 0; i < oct; i++) {
            Noise n{seed + 211u * i};
            sum += amp * std::fabs(n(x, y));
            norm += amp;
            amp *= 0.5f;
            x = x * 2.01f + 3.3f;
            y = y * 2.01f + 7.9f;
        }
        return sum / norm;
    }
};

// Cellular noise: distances to the nearest and second nearest feature point, and the nearest cell's id.
struct Cell {
    // On the border between two cells both distances are equal, so f2 - f1 falls to 0 there and
    // grows inward. Creases, cracks, plate gaps and caustics are all drawn from that difference.
    float f1, f2;
    // A hash, not an index. Painters take a remainder of it to select a share of the cells, or
    // feed it to hashf for a tone that is constant over the cell.
    uint32_t id;
    float px, py; // nearest feature point
};
// Coordinates and distances are in cells, so the caller divides by the cell size in pixels first.
// Jitter 0 puts the points at the cell centres in a regular grid; 1 lets them fall anywhere in
// their cell.
Cell worley(float x, float y, uint32_t seed, float jitter = 1.f) {
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    Cell c{1e9f, 1e9f, 0, 0, 0};
    // Both distances come from the points of these nine cells, the one holding (x, y) and its
    // neighbours.
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++) {
            int cx = ix + i, cy = iy + j;
            float px = cx + 0.5f + jitter * (hashf(cx, cy, seed) - 0.5f);
            float py = cy + 0.5f + jitter * (hashf(cx, cy, seed + 7) - 0.5f);
            float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < c.f1) {
                // The old nearest distance has to move to f2 before f1 is overwritten, or the
                // second distance would be lost.
                c.f2 = c.f1;
                c.f1 = d;
                // The offset 13 keeps the id independent of the point's position, which uses seed
                // and seed + 7.
                c.id = hash3(cx, cy, seed + 13);
                c.px = px;
                c.py = py;
            } else if (d < c.f2) {
                c.f2 = d;
            }
        }
    return c;
}

// ---- the canvas ----

struct Image {
    // Stored row by row and black at first, since C3 defaults to zeros.
    std::vector<C3> px = std::vector<C3>(W * H);
    // No range check: callers that compute a position clamp it first, as sample and the leaf boxes
    // in plants do.
    C3 &at(int x, int y) { return px[y * W + x]; }
    // The callback gets whole pixel numbers as floats. Casting them back to int is exact at this
    // size, which is how painters fill a height Field at the same pixel during the pass. The
    // result is stored at once, so a callback that needs displaced pixels must read them from
    // another Image.
    template <class F> void each(F f) {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                at(x, y) = f(static_cast<float>(x), static_cast<float>(y));
    }
};

// One number per pixel, used as a height map for relight and as a single colour channel for blur.
struct Field {
    std::vector<float> v = std::vector<float>(W * H);
    float &at(int x, int y) { return v[y * W + x]; }
    // Reads beyond the frame return the nearest edge pixel, so slopes can be taken at the border
    // without special cases.
    float get(int x, int y) const { return v[std::clamp(y, 0, H - 1) * W + std::clamp(x, 0, W - 1)]; }
    template <class F> void each(F f) {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                at(x, y) = f(static_cast<float>(x), static_cast<float>(y));
    }
};

// Light a height field: multiplies the colour by a diffuse term and adds a highlight.
// depth scales the slopes; light comes from the upper left.
void relight(Image &img, const Field &h, float depth, float diffuse, float spec = 0, float shininess = 20,
             C3 spec_col = {1, 1, 1}) {
    // Close to unit length (0.997). Screen y grows downwards, so the negative x and y point to the
    // upper left.
    const float lx = -0.5f, ly = -0.6f, lz = 0.62f;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // The slope reads the neighbours on both sides, so the whole height field must be
            // filled before this runs. That is why painters light in a separate pass after
            // img.each.
            float dx = (h.get(x + 1, y) - h.get(x - 1, y)) * depth,
                  dy = (h.get(x, y + 1) - h.get(x, y - 1)) * depth;
            float inv = 1 / std::sqrt(dx * dx + dy * dy + 1);
            // The surface normal is (-dx, -dy, 1) scaled to length 1; a flat pixel gives (0, 0,
            // 1).
            float nx = -dx * inv, ny = -dy * inv, nz = inv;
            float nl = nx * lx + ny * ly + nz * lz;
            // Dividing by lz makes a flat pixel come out at exactly 1, so lighting leaves its
            // colour alone. With diffuse 0.35 a slope turned away from the light drops to 0.65 and
            // one facing it rises to about 1.21.
            float lit = 1 - diffuse + diffuse * std::max(0.f, nl) / lz;
            C3 &p = img.at(x, y);
            p = p * lit;
            if (spec > 0) {
                // half vector between the light and a viewer straight above
                float hx = lx, hy = ly, hz = lz + 1, hn = std::sqrt(hx * hx + hy * hy + hz * hz);
                // A flat pixel still scores about 0.90 here, and 0.90 to the power 20 leaves some
                // 12 percent of spec. A highlight therefore lifts the whole surface a little, and
                // a higher shininess reduces that.
                float nh = std::max(0.f, (nx * hx + ny * hy + nz * hz) / hn);
                p = p + spec_col * (spec * std::pow(nh, shininess));
            }
        }
}

// Box blur of a field, a few passes give a soft gaussian.
void blur(Field &f, int radius, int passes = 2) {
    std::vector<float> tmp(W * H);
    for (int p = 0; p < passes; p++) {
        for (int y = 0; y < H; y++) {
            float acc = 0;
            int n = 0;
            // Starting at -radius fills the window before the first output. At x = 0 it already
            // holds pixels 0 to radius.
            for (int x = -radius; x < W + radius; x++) {
                if (x + radius < W)
                    acc += f.v[y * W + x + radius], n++;
                // The pixel that has just left the window on the left is taken out before the
                // average is written.
                if (x - radius - 1 >= 0)
                    acc -= f.v[y * W + x - radius - 1], n--;
                // n counts the pixels really inside the frame, so borders do not darken: with
                // radius 1 the first pixel is the mean of two values, not a third of their sum.
                if (x >= 0 && x < W)
                    tmp[y * W + x] = acc / n;
            }
        }
        for (int x = 0; x < W; x++) {
            float acc = 0;
            int n = 0;
            for (int y = -radius; y < H + radius; y++) {
                if (y + radius < H)
                    acc += tmp[(y + radius) * W + x], n++;
                if (y - radius - 1 >= 0)
                    acc -= tmp[(y - radius - 1) * W + x], n--;
                if (y >= 0 && y < H)
                    f.v[y * W + x] = acc / n;
            }
        }
    }
}

// Splits the picture into three fields so that the scalar blur can do the work, then joins them
// again.
void blur(Image &img, int radius, int passes = 2) {
    Field r, g, b;
    for (int i = 0; i < W * H; i++)
        r.v[i] = img.px[i].r, g.v[i] = img.px[i].g, b.v[i] = img.px[i].b;
    blur(r, radius, passes);
    blur(g, radius, passes);
    blur(b, radius, passes);
    for (int i = 0; i < W * H; i++)
        img.px[i] = {r.v[i], g.v[i], b.v[i]};
}

// Fine per-pixel grain, as a camera sensor and the surface itself give.
void grain(Image &img, uint32_t seed, float amount) {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // Two uniform numbers minus 1 give a triangular spread around 0, so small deviations
            // are common, large ones rare, and the mean brightness holds. With amount 0.05 the
            // factor stays between 0.95 and 1.05. Being a factor, it hardly shows on dark pixels.
            float g = (hashf(x, y, seed) + hashf(x, y, seed + 1) - 1) * amount;
            C3 &p = img.at(x, y);
            p = p * (1 + g);
        }
}

// ---- materials ----
// Each painter gets the variant 0-4 and a seed made from the name.

void cement(Image &img, int v, uint32_t s) {
    const C3 tones[] = {rgb(158, 156, 150), rgb(128, 126, 122), rgb(178, 172, 160), rgb(104, 108, 112),
                        rgb(150, 142, 128)};
    const float scale[] = {1.0f, 1.4f, 0.8f, 1.2f, 1.0f};
    C3 base = tones[v];
    Noise big{s}, mid{s + 1}, fine{s + 2}, crack{s + 3};
    Field h;
    img.each([&](float x, float y) {
        // A larger k shrinks the stains, since it multiplies the noise coordinates, but widens the
        // pores, whose cell size is 9 * k.
        float k = scale[v];
        float stain = big.fbm(x / 260 * k, y / 260 * k, 4);
        float m = mid.fbm(x / 40 * k, y / 40 * k, 4);
        float f = fine.fbm(x / 3.5f, y / 3.5f, 2);
        Cell pore = worley(x / (9 * k), y / (9 * k), s + 5);
        // Of the cells, those with an id remainder below 22, about 22 percent, hold a pore. It is
        // full within 0.08 of the point and gone beyond 0.22.
        float p = (pore.id % 100) < 22 ? smooth(0.22f, 0.08f, pore.f1) : 0;
        float t = 1 + 0.16f * stain + 0.07f * m + 0.05f * f - 0.35f * p;
        if (v == 4)
            t -= 0.14f * smooth(0.1f, 0.7f, big.fbm(x / 18, y / 260, 3) + 0.3f); // rain streaks
        if (v == 1 || v == 3) {
            // A crack follows the line where the noise crosses zero, which is long and unbroken by
            // nature. The weak fine term makes it jagged, and the limit of 0.012 below keeps it
            // thin.
            float w = crack.fbm(x / 220, y / 220, 5) + 0.15f * crack.fbm(x / 30, y / 30, 2);
            t -= 0.45f * smooth(0.012f, 0.0f, std::fabs(w));
        }
        // Pores count negative, so relight shades them as pits.
        h.at(static_cast<int>(x), static_cast<int>(y)) = 0.6f * m + 0.35f * f - 1.2f * p;
        C3 tint = mix(base, base * rgb(255, 246, 230), clamp01(0.5f + stain));
        return tint * t;
    });
    relight(img, h, 2.2f, 0.35f);
    // Grain goes on last so that neither lighting nor blur touches it.
    grain(img, s + 9, 0.05f);
}

void rust(Image &img, int v, uint32_t s) {
    Noise a{s}, b{s + 1}, c{s + 2}, d{s + 3};
    const C3 dark = rgb(70, 30, 14), mid = rgb(150, 68, 26), bright = rgb(196, 110, 45), ochre = rgb(206, 150, 74);
    const C3 paints[] = {rgb(60, 90, 120), rgb(48, 110, 80), rgb(200, 196, 186)};
    const float scale[] = {1.0f, 0.6f, 1.0f, 1.6f, 1.2f};
    Field h;
    img.each([&](float x, float y) {
        float k = scale[v];
        // The coordinates themselves are pushed by up to about 40 pixels of noise. The main
        // pattern is then sampled at the pushed place, which gives it swirling, eaten edges.
        float wx = x + 40 * a.fbm(x / 200 * k, y / 200 * k, 3), wy = y + 40 * b.fbm(x / 200 * k, y / 200 * k, 3);
        float n = a.fbm(wx / 90 * k, wy / 90 * k, 6);
        float f = c.fbm(x / 6, y / 6, 3);
        // Two ramps that both yield mid at n = -0.1, so the change of branch leaves no seam.
        C3 col = n < -0.1f ? mix(dark, mid, smooth(-0.6f, -0.1f, n)) : mix(mid, bright, smooth(-0.1f, 0.4f, n));
        col = mix(col, ochre, smooth(0.25f, 0.6f, d.fbm(wx / 50, wy / 50, 4)) * 0.7f);
        col = mix(col, dark * 0.7f, smooth(0.05f, 0.35f, c.fbm(x / 25, y / 25, 4)) * 0.6f);
        float height = n + 0.3f * f;
        if (v == 2 || v == 4) {
            // remains of paint, flaking at the edges
            float pm = b.fbm(x / 150, y / 150, 5) + 0.2f * f;
            // The paint mask is a noise contour with a narrow edge. Its share is also added to the
            // height below, so relight draws a rim where the paint breaks off.
            float edge = smooth(0.08f, 0.14f, pm);
            C3 paint = paints[v == 2 ? 0 : 2] * (0.92f + 0.1f * c.fbm(x / 30, y / 30, 3));
            col = mix(col, paint, edge);
            height += edge * 0.8f;
        }
        // The noise is squeezed in x (14) and stretched in y (300), so its blotches become
        // vertical runs.
        if (v == 3)
            col = mix(col, dark * 0.8f, smooth(0.2f, 0.9f, d.fbm(x / 14, y / 300, 3) + 0.3f) * 0.5f); // run-off
        if (v == 1)
            col = mix(col * 0.7f, dark, smooth(-0.2f, 0.3f, d.fbm(x / 120, y / 120, 4)) * 0.5f); // old, deep rust
        h.at(static_cast<int>(x), static_cast<int>(y)) = height;
        return col * (0.9f + 0.15f * f);
    });
    relight(img, h, 6, 0.45f);
    grain(img, s + 9, 0.06f);
}

void wood(Image &img, int v, uint32_t s) {
    const C3 light[] = {rgb(196, 146, 92), rgb(112, 72, 44), rgb(226, 184, 128), rgb(150, 72, 44),
                        rgb(168, 160, 148)};
    const C3 dark[] = {rgb(138, 88, 48), rgb(58, 34, 20), rgb(184, 124, 66), rgb(88, 34, 20), rgb(104, 96, 88)};
    const float ring[] = {9, 7, 12, 6, 10};    // ring spacing in pixels
    const float plank[] = {0, 96, 0, 132, 80}; // plank width, 0 for one board
    Noise warp{s}, pores{s + 1}, tone{s + 2};
    Field h;
    img.each([&](float x, float y) {
        float yy = y, shift = 0;
        int board = 0;
        // Variants with planks get a board number, and through it a shift of up to 900 pixels, so
        // the rings do not continue from one board into the next.
        if (plank[v] > 0) {
            board = static_cast<int>(std::floor(y / plank[v]));
            shift = hashf(board, 0, s) * 900;
        }
        float xx = x + shift;
        // Distance across the grain, bent by a wide and a narrow warp and divided by the ring
        // spacing. One unit of r is one ring, and the warps change slowly along x so the rings run
        // lengthwise.
        float r = (yy + shift * 0.37f + 60 * warp.fbm(xx / 420, yy / 160, 4) + 14 * warp.fbm(xx / 90, yy / 40, 3)) /
                  ring[v];
        float t = fract(r);
        // The dark band builds up slowly from 0.55 and breaks off sharply between 0.9 and 1, like
        // late wood before the next ring starts. Both factors are 0 at the ends of the ring, so
        // rings join cleanly.
        float late = smooth(0.55f, 0.95f, t) * smooth(1.0f, 0.9f, t);
        float streak = pores.fbm(xx / 60, yy / 1.6f, 3);
        float g =
            0.55f * late + 0.25f * (0.5f + 0.5f * streak) + 0.2f * (0.5f + 0.5f * tone.fbm(xx / 300, yy / 80, 3));
        C3 col = mix(light[v], dark[v], clamp01(g));
        if (plank[v] > 0) {
            col = col * (0.9f + 0.2f * hashf(board, 1, s));
            // e is the position across the plank. The first 3 and last 2 pixels fall to 0.35 of
            // the brightness and form the joint.
            float e = std::fmod(y, plank[v]);
            col = col * (0.35f + 0.65f * smooth(0, 3, e) * smooth(plank[v], plank[v] - 2, e));
        }
        h.at(static_cast<int>(x), static_cast<int>(y)) = -0.25f * late + 0.25f * streak;
        return col;
    });
    relight(img, h, 3, 0.3f, v == 1 || v == 3 ? 0.12f : 0.05f, 30);
    grain(img, s + 9, 0.03f);
}

// Draws leaves one over another from back to front. Unlike the painters that compute each pixel
// alone, the result depends on drawing order and on the sequence of random numbers.
void plants(Image &img, int v, uint32_t s) {
    Rng rng(s);
    Noise n{s};
    const C3 greens[][3] = {
        {rgb(40, 92, 36), rgb(70, 130, 50), rgb(24, 60, 24)},   // broad leaves
        {rgb(60, 110, 40), rgb(104, 150, 60), rgb(30, 70, 26)}, // grass blades
        {rgb(38, 80, 38), rgb(64, 112, 52), rgb(18, 46, 20)},   // ivy
        {rgb(22, 88, 50), rgb(40, 122, 70), rgb(10, 50, 30)},   // tropical
        {rgb(92, 130, 40), rgb(150, 170, 60), rgb(48, 90, 30)}, // young growth
    };
    img.each(
        [&](float x, float y) { return greens[v][2] * (0.35f + 0.3f * (0.5f + 0.5f * n.fbm(x / 80, y / 80, 3))); });
    const int count[] = {900, 2600, 2600, 180, 1400};
    const float len_lo[] = {40, 60, 14, 130, 26}, len_hi[] = {90, 140, 26, 260, 60};
    const float width[] = {0.42f, 0.07f, 0.75f, 0.55f, 0.35f};
    for (int i = 0; i < count[v]; i++) {
        // Runs from 0 to just under 1, which takes lum from 0.45 to about 1.1.
        float depth = static_cast<float>(i) / count[v]; // later leaves lie on top and catch more light
        // The base of a leaf may lie up to 40 pixels outside the frame so that leaves also cut
        // across the edges. Declarations in one statement are evaluated left to right, so cx takes
        // its number before cy.
        float cx = rng.range(-40, W + 40), cy = rng.range(-40, H + 40);
        // -PI / 2 points up the screen, so grass leans at most half a radian from upright. Both
        // branches take one number, which keeps the sequence in step.
        float ang = v == 1 ? rng.range(-PI / 2 - 0.5f, -PI / 2 + 0.5f) : rng.range(0, 2 * PI);
        float len = rng.range(len_lo[v], len_hi[v]), wid = len * width[v] * rng.range(0.8f, 1.2f);
        C3 leaf = mix(greens[v][0], greens[v][1], rng.uni());
        float lum = 0.45f + 0.65f * depth;
        float ca = std::cos(ang), sa = std::sin(ang);
        float bend = rng.range(-0.25f, 0.25f);
        // The box is cut to the frame because at() does not check. A leaf wholly outside gives an
        // empty range and the loops do nothing.
        int x0 = std::max(0, static_cast<int>(cx - len - 4)), x1 = std::min(W - 1, static_cast<int>(cx + len + 4));
        int y0 = std::max(0, static_cast<int>(cy - len - 4)), y1 = std::min(H - 1, static_cast<int>(cy + len + 4));
        // Shadow and leaf are drawn together for one leaf at a time, so the shadow darkens what
        // lies below but is covered by its own leaf.
        for (int pass = 0; pass < 2; pass++) { // shadow first, then the leaf
            float ox = pass == 0 ? 5 : 0, oy = pass == 0 ? 6 : 0;
            for (int py = y0; py <= y1; py++)
                for (int px = x0; px <= x1; px++) {
                    float dx = px - cx - ox, dy = py - cy - oy;
                    // Rotates the pixel into the leaf's own axes: u along it from the base, w
                    // across it.
                    float u = dx * ca + dy * sa, w = -dx * sa + dy * ca;
                    if (u < 0 || u > len)
                        continue;
                    float un = u / len;
                    // Bends the midrib in a parabola that leaves the base straight. With bend 0.25
                    // and length 80 the tip moves 20 pixels sideways.
                    w -= bend * len * un * un;
                    // The sine gives the outline, zero at the base and again at the tip. The
                    // factor 1.08 closes the leaf at about 93 percent of its length. In float,
                    // sin(PI) comes out slightly below zero, and max stops pow from turning that
                    // into NaN.
                    float half =
                        0.5f * wid *
                        std::pow(std::max(0.f, std::sin(PI * std::min(1.f, un * (v == 2 ? 1.0f : 1.08f)))), 0.7f);
                    // A blade of grass has its own outline, full width at the base and narrowing
                    // evenly to a tenth at the tip.
                    if (v == 1)
                        half = 0.5f * wid * (1 - un * 0.9f);
                    float edge = half - std::fabs(w);
                    if (edge <= 0)
                        continue;
                    // Coverage fades over the last 1.2 pixels, which smooths the outline.
                    float a = clamp01(edge / 1.2f);
                    C3 &p = img.at(px, py);
                    if (pass == 0) {
                        p = p * (1 - 0.35f * a);
                        continue;
                    }
                    float across = w / (half + 0.001f);
                    // across runs from -1 to 1 over the width, so the shade goes from 1.08 on one
                    // side to 0.78 on the other.
                    float shade = 0.78f + 0.3f * (0.5f - 0.5f * across); // one side of the leaf faces the light
                    float rib = smooth(0.09f, 0.0f, std::fabs(across));
                    // Nine waves along the leaf. Subtracting the distance from the midrib slants
                    // them alike on both halves, into a herringbone.
                    float vein = 0.5f + 0.5f * std::sin((un * 9 - std::fabs(across) * 2.2f) * 2 * PI);
                    C3 c = leaf * (lum * shade * (1 - 0.06f * vein));
                    c = mix(c, mix(leaf, rgb(210, 230, 150), 0.5f) * lum, rib * 0.55f);
                    float gloss =
                        std::pow(clamp01(1 - std::fabs(across + 0.35f) * 2.2f), 6) * (v == 3 ? 0.22f : 0.1f);
                    p = mix(p, c + C3{gloss, gloss, gloss}, a);
                }
        }
    }
    grain(img, s + 9, 0.04f);
}

void vinyl(Image &img, int v, uint32_t s) {
    // Variant 0 is centred in the frame and shows its label. The others have their centre outside,
    // so just arcs of the record are seen.
    const float cx[] = {320, -520, 320, 1100, -300}, cy[] = {200, 200, -700, 520, -300};
    const float pitch[] = {3.2f, 2.6f, 3.0f, 6.0f, 2.8f};
    const C3 body[] = {rgb(14, 14, 16), rgb(10, 10, 11), rgb(120, 14, 20), rgb(16, 16, 18), rgb(24, 50, 110)};
    Noise mod{s}, dust{s + 1};
    img.each([&](float x, float y) {
        float dx = x - cx[v], dy = y - cy[v];
        float r = std::sqrt(dx * dx + dy * dy), th = std::atan2(dy, dx);
        // Returns early for the label, so the groove code below never sees radii under 118 in this
        // variant. ring marks the pale band between radius 80 and 112.
        if (v == 0 && r < 118) { // the centre label
            if (r < 9)
                return rgb(30, 30, 30);
            float ring = smooth(112, 110, r) * smooth(80, 82, r);
            C3 label = mix(rgb(196, 40, 36), rgb(236, 212, 160), ring);
            return label * (0.9f + 0.06f * mod.fbm(x / 20, y / 20, 2));
        }
        float band = fract(r / 160 + 0.2f * mod(th * 2, 0.5f));
        // Tracks repeat every 160 pixels of radius. The gap takes the first 6 percent of that,
        // nearly 10 pixels with its soft edges.
        float gap = smooth(0.0f, 0.02f, band) * smooth(0.06f, 0.04f, band); // smooth run between tracks
        // Shifts the groove by under half a pixel, as sound would, and is switched off in the gap.
        float wob = 0.45f * mod(r / 30, th * 40) * (1 - gap);
        float groove = 0.5f + 0.5f * std::sin((r + wob) / pitch[v] * 2 * PI);
        float sheen = 0;
        // a light and its reflection on the far side, placed across the visible part of the record
        float toward = std::atan2(H / 2.f - cy[v], W / 2.f - cx[v]) + (v == 0 ? -0.75f : 0.12f);
        float lights[] = {toward, toward + PI};
        for (float la : lights) {
            // Brings the difference into -PI to PI. Without it a light near the jump of atan2
            // would be cut off along a line.
            float d = std::remainder(th - la, 2 * PI);
            // A narrow bright streak plus a wide faint glow, 1.15 together at the centre.
            sheen += std::exp(-d * d / 0.02f) * 0.9f + std::exp(-d * d / 0.25f) * 0.25f;
        }
        float spark = (1 - gap) * groove * 0.8f + gap * 0.9f;
        C3 col = body[v] + C3{0.55f, 0.55f, 0.58f} * (sheen * (0.1f + spark) * 0.7f);
        // Coloured vinyl also takes light in its own colour, so the sheen does not turn plain
        // grey.
        if (v == 2 || v == 4)
            col = col + body[v] * (0.6f * sheen);
        col = col * (0.8f + 0.35f * groove) + C3{0.02f, 0.02f, 0.02f} * groove;
        float speck = dust.fbm(x / 1.5f, y / 1.5f, 1);
        if (speck > 0.72f)
            col = col + C3{0.25f, 0.25f, 0.25f} * smooth(0.72f, 0.9f, speck);
        return col;
    });
    grain(img, s + 9, 0.05f);
}

// Fine brushing streaks along u, across w, in about [-1, 1].
float brush(const Noise &a, const Noise &b, const Noise &c, float u, float w) {
    // The weights add up to 1. Scratches are hundreds of pixels long along u but about one wide
    // across w, so the caller chooses the direction by its arguments: stainless passes (y, x) for
    // a vertical finish and (th * r, r) for a turned one.
    return 0.55f * a(u / 260, w * 0.9f) + 0.3f * b(u / 90, w * 2.3f) + 0.15f * c(u / 30, w * 5.1f);
}

// Distance from p to a bar of half length hl along the direction (ca, sa), rounded at its ends.
float bar_dist(float px, float py, float ca, float sa, float hl) {
    // fabs folds the bar onto one half, so a single end needs handling. With hl 10, a point 13
    // along and 4 across leaves u = 3 and is 5 away.
    float u = std::fabs(px * ca + py * sa), w = -px * sa + py * ca;
    u = std::max(0.f, u - hl);
    return std::sqrt(u * u + w * w);
}

// A dome of radius r at distance d from its centre: 1 at the top, 0 at the rim.
float dome(float d, float r) {
    // The test keeps the root real. With r = 5 a distance of 3 gives 0.8. The flank steepens
    // towards the rim, which relight shows as a clear outline.
    return d < r ? std::sqrt(1 - d * d / (r * r)) : 0.f;
}

void stainless(Image &img, int v, uint32_t s) {
    Noise a{s}, b{s + 1}, c{s + 2};
    Field h;
    img.each([&](float x, float y) {
        float height = 0;
        C3 col;
        switch (v) {
        case 0: { // brushed along the sheet
            // A slow wave of brightness over the sheet, standing for the surroundings it mirrors.
            // The noise inside the sine keeps the band from being straight.
            float env = 0.5f + 0.5f * std::sin(x / W * PI * 1.4f + 0.6f + 0.8f * a.fbm(x / 500, y / 500, 2));
            float t = 0.70f * (0.78f + 0.35f * env) + 0.07f * brush(a, b, c, x, y);
            col = {t * 0.98f, t, t * 1.03f};
            break;
        }
        case 1: { // turned: concentric brushing round a centre, with the bright bow tie of a lathe finish
            float dx = x - 300, dy = y - 214, r = std::sqrt(dx * dx + dy * dy) + 0.01f, th = std::atan2(dy, dx);
            // th * r is the arc length in pixels, so streaks keep their length at any radius
            // instead of fanning out.
            float streak = brush(a, b, c, th * r, r);
            // The remainder is taken by PI, not 2 * PI, so directions opposite each other count as
            // the same and one light makes both wings of the bow tie.
            float d = std::remainder(th - 2.3f, PI);
            float bow = std::exp(-d * d / 0.09f) + 0.35f * std::exp(-d * d / 0.6f);
            float t = 0.42f + 0.46f * bow + (0.05f + 0.06f * bow) * streak;
            t *= 0.9f + 0.1f * smooth(6, 30, r);
            col = {t * 0.97f, t, t * 1.04f};
            height = 0.4f * smooth(14, 10, r) - 0.25f * smooth(3, 1, std::fabs(r - 40)); // hub and a ring
            break;
        }
        case 2: { // tread plate: raised bars in pairs at right angles
            const float P = 34;
            float gx = x / P, gy = y / P;
            int i = static_cast<int>(std::floor(gx)), j = static_cast<int>(std::floor(gy));
            float px = (fract(gx) - 0.5f) * P, py = (fract(gy) - 0.5f) * P;
            float ang = (i + j) % 2 ? PI / 4 : -PI / 4;
            // Half length 10 plus the rounding radius 5 reaches 15 pixels, less than the 17 to the
            // cell's edge, so no bar is cut off by its neighbour's cell.
            float dd = bar_dist(px, py, std::cos(ang), std::sin(ang), 10);
            height = dome(dd, 5) * 1.2f;
            float t = 0.5f + 0.04f * brush(a, b, c, x, y) + 0.08f * b.fbm(x / 160, y / 160, 3);
            col = C3{t * 0.97f, t, t * 1.04f};
            break;
        }
        case 3: { // perforated sheet: round holes on a staggered grid
            const float P = 24, R = 8;
            // Rows 0.866 * P apart with odd rows moved by half a pitch put the holes on equal
            // triangles: 12 across and 20.8 down is again 24.
            float row = std::floor(y / (P * 0.866f));
            float ox = std::fmod(row, 2.f) != 0 ? P / 2 : 0;
            float px = fract((x + ox) / P) * P - P / 2, py = fract(y / (P * 0.866f)) * P * 0.866f - P * 0.433f;
            float d = std::sqrt(px * px + py * py);
            float env = 0.5f + 0.5f * std::sin((x * 0.6f + y) / 520 * PI * 2 + 0.3f);
            float t = 0.76f * (0.82f + 0.25f * env) + 0.05f * brush(a, b, c, x, y);
            col = C3{t, t, t * 1.02f} * rgb(255, 252, 248);
            float hole = smooth(R, R - 1.2f, d);
            // through the hole: a dark space, its far wall catching a little light
            C3 deep = rgb(20, 20, 22) * (1 + 2.5f * smooth(R - 3, R, d) * clamp01((px + py) / (1.4f * R)));
            col = mix(col, deep, hole);
            height = -hole * 1.2f;
            break;
        }
        default: { // a panel brushed up and down, a welded seam with its heat tint, and bolts
            // Signed distance from the weld, wavering by up to about 6 pixels with y. The sign
            // tells the two sheets apart, the size drives heat tint and bead.
            float seam = x - 410 - 6 * a.fbm(y / 200, 3.1f, 2);
            float env = 0.5f + 0.5f * std::sin((x * 0.3f + y) / 600 * PI * 2 + 2.0f);
            float t = 0.64f * (0.8f + 0.3f * env) + 0.07f * brush(a, b, c, y, x);
            if (seam > 0)
                t *= 0.92f; // the second sheet, brushed apart from the first
            col = C3{t * 1.0f, t * 0.98f, t * 0.95f};
            // heat tint: straw, bronze, purple and blue towards the bead
            float ht = std::fabs(seam) + 8 * c.fbm(x / 40, y / 40, 3);
            const C3 tint[] = {rgb(120, 170, 210), rgb(130, 90, 150), rgb(170, 110, 60), rgb(220, 190, 120)};
            // One tint colour for each 14 pixels from the seam. Noise can make ht slightly
            // negative right at the seam; the cast still gives index 0, and the bead is painted
            // over those pixels.
            float k = ht / 14;
            if (k < 4) {
                int ki = static_cast<int>(k);
                // The last band has no successor to blend with, and tint[4] would lie outside the
                // table.
                C3 tc = ki < 3 ? mix(tint[ki], tint[ki + 1], fract(k)) : tint[3];
                col = mix(col, col * tc * 1.5f, smooth(4, 2.5f, k) * 0.75f);
            }
            // the bead: overlapping ripples along it
            float bw = 9;
            if (std::fabs(seam) < bw) {
                float across = seam / bw;
                // Ripples repeat every 5 pixels. The squared term bows them, so they curve across
                // the bead like overlapping drops.
                float rip = fract((y + 5 * across * across) / 5);
                height = dome(std::fabs(across), 1) * 1.6f + 0.35f * rip;
                col = rgb(120, 110, 104) * (0.8f + 0.3f * rip) * (0.8f + 0.2f * c.fbm(x / 3, y / 3, 2));
            }
            // button-head bolts in two columns
            for (float bx : {60.f, 590.f}) {
                // Bolt centres repeat every 130 pixels, at y 65, 195 and 325 within the frame.
                // This step comes after seam and bead so that a bolt replaces the height there.
                float by = std::floor(y / 130) * 130 + 65, ddx = x - bx, ddy = y - by;
                float d = std::sqrt(ddx * ddx + ddy * ddy);
                if (d < 16) {
                    height = dome(d, 14) * 4;
                    col = mix(col, rgb(170, 170, 172), smooth(16, 14, d));
                    // hexagon socket
                    float hx = std::fabs(ddx), hy = std::fabs(ddy);
                    // The larger of the distances to the hexagon's sides, so a limit of 5 is half
                    // the socket's width across the flats.
                    float hex = std::max(hx * 0.866f + hy * 0.5f, hy);
                    if (hex < 5) {
                        col = rgb(30, 30, 32);
                        height = 2;
                    }
                } else if (d < 19) {
                    col = col * (0.75f + 0.25f * smooth(16, 19, d)); // shadow ring round the head
                }
            }
            break;
        }
        }
        h.at(static_cast<int>(x), static_cast<int>(y)) = height;
        return col;
    });
    // Variant 0 leaves the field at zero, and lighting it would merely add the same highlight to
    // each pixel.
    if (v > 0)
        relight(img, h, v == 2 ? 3.5f : v == 3 ? 2.5f : 2.2f, 0.55f, v == 2 ? 0.35f : 0.25f, 30);
    grain(img, s + 9, 0.02f);
}

void sand(Image &img, int v, uint32_t s) {
    const C3 base[] = {rgb(220, 178, 122), rgb(224, 206, 168), rgb(236, 230, 216), rgb(78, 72, 70),
                       rgb(190, 112, 70)};
    // A spacing of 0 selects the flat beach with pebbles and keeps the division below out of reach
    // for that variant.
    const float wave[] = {34, 0, 22, 60, 28};
    Noise warp{s}, tone{s + 1};
    Field h;
    img.each([&](float x, float y) {
        float height = 0;
        if (wave[v] > 0) {
            float p = (y + 0.25f * x + 28 * warp.fbm(x / 220, y / 220, 3)) / wave[v];
            float t = fract(p);
            // Rises over 70 percent of the wave and falls over the remaining 30, so t = 0.35 and t
            // = 0.85 both give 0.5. The smooth call after it rounds crest and trough.
            height = t < 0.7f ? t / 0.7f : (1 - t) / 0.3f; // gentle windward side, steep lee side
            height = smooth(0, 1, height);
        } else {
            Cell pebble = worley(x / 26, y / 26, s + 3);
            // About one cell in nine holds a pebble.
            if (pebble.id % 9 == 0)
                height = 0.8f * smooth(0.35f, 0.05f, pebble.f1);
        }
        float g = hashf(static_cast<int>(x), static_cast<int>(y), s);
        // Besides the even spread, about 1.5 percent of the grains glint and 2 percent are dark.
        float grain_t = (g - 0.5f) * 0.22f + (g > 0.985f ? 0.35f : 0) - (g < 0.02f ? 0.4f : 0);
        h.at(static_cast<int>(x), static_cast<int>(y)) = height * 2.6f + 0.4f * g;
        return base[v] * (1 + grain_t + 0.08f * tone.fbm(x / 160, y / 160, 3));
    });
    // Softens the colour before lighting. The height field keeps its per-pixel roughness, so
    // relight still brings out single grains.
    blur(img, 1, 1);
    relight(img, h, 1.1f, 0.42f);
}

void marble(Image &img, int v, uint32_t s) {
    const C3 base[] = {rgb(236, 236, 232), rgb(22, 22, 24), rgb(30, 78, 60), rgb(226, 186, 176),
                       rgb(242, 238, 228)};
    const C3 vein[] = {rgb(130, 132, 138), rgb(236, 236, 230), rgb(220, 230, 220), rgb(150, 90, 86),
                       rgb(170, 140, 90)};
    const C3 cloud[] = {rgb(206, 208, 210), rgb(50, 50, 54), rgb(18, 56, 42), rgb(200, 156, 146),
                        rgb(226, 220, 206)};
    Noise t{s}, u{s + 1}, w{s + 2};
    img.each([&](float x, float y) {
        float k = v == 2 ? 1.6f : 1.0f;
        // veins follow a warped grain of the stone; a little turbulence makes them branch
        float warp = 2.2f * t.fbm(x / 420 * k, y / 420 * k, 5) + 0.35f * t.turb(x / 60, y / 60, 3);
        float line = std::sin((x * 0.6f + y * 0.9f) / 75 * k + warp);
        // A vein lies where the sine crosses zero and the base is 1. Power 22 leaves a thin line,
        // power 5 a pale halo round it. The sum can pass 1, which the clamp01 further down
        // absorbs.
        float major = std::pow(1 - std::fabs(line), 22) + 0.35f * std::pow(1 - std::fabs(line), 5);
        float warp2 = 1.6f * u.fbm(x / 260, y / 260, 4) + 0.3f * u.turb(x / 40, y / 40, 2);
        // A second, finer set of veins running nearly at right angles to the first, with its own
        // warp.
        float minor = std::pow(1 - std::fabs(std::sin((x * 0.9f - y * 0.4f) / 45 + warp2)), 40);
        // Fades the fine veins out in patches, so they start and stop instead of covering the slab
        // evenly.
        minor *= smooth(0.0f, 0.4f, u.fbm(x / 200, y / 200, 2) + 0.2f);
        float cl = 0.5f + 0.5f * w.fbm(x / 150, y / 150, 5);
        C3 col = mix(base[v], cloud[v], smooth(0.35f, 0.8f, cl) * 0.8f);
        col = mix(col, vein[v], clamp01(major * 0.85f + minor * 0.5f));
        return col;
    });
    blur(img, 1, 1);
    grain(img, s + 9, 0.015f);
}

void leather(Image &img, int v, uint32_t s) {
    const C3 base[] = {rgb(160, 100, 54), rgb(78, 46, 28), rgb(26, 24, 24), rgb(104, 24, 24), rgb(180, 104, 44)};
    const float cell[] = {7, 10, 6, 8, 11};
    Noise a{s}, b{s + 1};
    Field h;
    img.each([&](float x, float y) {
        float wx = x + 4 * a.fbm(x / 40, y / 40, 2), wy = y + 4 * b.fbm(x / 40, y / 40, 2);
        Cell c = worley(wx / cell[v], wy / cell[v], s + 3);
        // 0 in the crease between two pebbles of the grain, 1 once f2 - f1 reaches 0.14.
        float crease = smooth(0.0f, 0.14f, c.f2 - c.f1);
        // This local hides the dome function inside the lambda. It is 1 at the cell's point and
        // falls to 0 at a distance of 0.9 cells.
        float dome = 1 - smooth(0, 0.9f, c.f1);
        float tone = a.fbm(x / 120, y / 120, 4);
        float big = smooth(0.25f, 0.0f, std::fabs(b.fbm(x / 200, y / 200, 4))) * 0.5f; // wrinkles
        h.at(static_cast<int>(x), static_cast<int>(y)) = 0.6f * dome * crease + 0.4f * crease - big;
        // The cell id gives each pebble of the grain one even tone, within 4 percent.
        float lvl = (0.88f + 0.12f * crease) * (1 + 0.18f * tone) * (0.96f + 0.04f * hashf(c.id, 0, s));
        return base[v] * lvl;
    });
    relight(img, h, 2.2f, 0.4f, 0.07f, 10);
    grain(img, s + 9, 0.03f);
}

void carbon(Image &img, int v, uint32_t s) {
    // The 0 belongs to variant 4, which uses its own P and returns before tow is read as a
    // divisor.
    const float tow[] = {18, 28, 14, 22, 0};
    const C3 hi[] = {rgb(140, 142, 148), rgb(120, 122, 128), rgb(90, 120, 180), rgb(170, 60, 56),
                     rgb(150, 150, 156)};
    const C3 lo = rgb(12, 12, 14);
    Noise f{s}, g{s + 1};
    img.each([&](float x, float y) {
        float gloss = 0.5f + 0.5f * std::sin((x - y * 0.6f) / 500 * PI + 0.4f);
        if (v == 4) {
            // plain weave of broad tows under a thick clear coat
            const float P = 34;
            int i = static_cast<int>(std::floor(x / P)), j = static_cast<int>(std::floor(y / P));
            // Neighbouring cells alternate like a chessboard between warp and weft on top.
            bool warp = (i + j) % 2 == 0;
            float fx = fract(x / P), fy = fract(y / P);
            float across = warp ? fy : fx, along = warp ? fx : fy;
            float bulge = std::pow(std::sin(PI * across), 0.6f) * (0.55f + 0.45f * std::sin(PI * along));
            float fibre = 0.5f + 0.5f * (warp ? f(x / 60, y * 0.9f) : f(x * 0.9f, y / 60));
            // The two directions answer the light in opposite ways: as gloss grows the warp gets
            // brighter and the weft darker.
            float sheen = warp ? 0.8f + 0.2f * gloss : 0.25f + 0.35f * (1 - gloss);
            float t = (0.06f + 0.75f * sheen * bulge * (0.45f + 0.55f * fibre)) * (0.55f + 0.45f * gloss);
            C3 col = mix(lo, hi[v], clamp01(t));
            // the clear coat mirrors a soft box: a smooth band with soft edges
            float u = (x * 0.55f + y) - 330 + 14 * g(x / 300, 0.5f);
            float box = smooth(-56, -48, u) * smooth(44, 36, u) * (0.6f + 0.4f * std::sin(x / W * PI));
            return col + C3{0.2f, 0.21f, 0.23f} * box + C3{0.05f, 0.05f, 0.055f} * smooth(120, 420, u);
        }
        float T = tow[v];
        int i = static_cast<int>(std::floor(x / T)), j = static_cast<int>(std::floor(y / T));
        // Cells with a diagonal sum of 0 or 1 modulo 4 show the warp, 2 or 3 the weft. A tow thus
        // floats over two cells, and the next row starts one step along.
        bool warp = ((i + j) % 4 + 4) % 4 < 2; // 2x2 twill: steps along the diagonal
        float fx = fract(x / T), fy = fract(y / T);
        float across = warp ? fy : fx;
        // the tow sits in a chain of two cells: round it at the ends
        float along_cell = warp ? fx : fy;
        // Finds whether this cell is the first or second of the float: moving along either
        // direction raises the sum by one, so a warp float starts at 0 and a weft float at 2.
        bool first = warp ? (((i + j) % 4 + 4) % 4 == 0) : (((i + j) % 4 + 4) % 4 == 2);
        // Joins both cells into one run from 0 to 1. The middle of a second cell is 0.75, so the
        // tow dips at its two ends and not at the border between its cells.
        float run = first ? along_cell * 0.5f : 0.5f + along_cell * 0.5f;
        float bulge = std::sin(PI * across) * std::pow(std::sin(PI * run), 0.3f);
        float fibre = 0.5f + 0.5f * (warp ? f(x / 50, y * 1.3f) : f(x * 1.3f, y / 50));
        float sheen = warp ? 0.85f : 0.35f;
        float t = (0.12f + 0.75f * sheen * bulge * (0.7f + 0.3f * fibre)) * (0.55f + 0.6f * gloss);
        C3 col = mix(lo, hi[v], clamp01(t));
        if (v == 3 && !warp)
            col = mix(lo, rgb(150, 150, 156), clamp01(t)); // red and black weave
        return col * (0.9f + 0.1f * g.fbm(x / 200, y / 200, 2));
    });
    blur(img, 1, 1);
    grain(img, s + 9, 0.03f);
}

void brick(Image &img, int v, uint32_t s) {
    const C3 base[] = {rgb(150, 62, 42), rgb(110, 70, 46), rgb(196, 166, 112), rgb(226, 224, 216), rgb(78, 50, 42)};
    const C3 mortar[] = {rgb(170, 166, 156), rgb(150, 146, 138), rgb(188, 180, 164), rgb(210, 208, 200),
                         rgb(96, 94, 90)};
    const float bw[] = {120, 96, 140, 110, 130}, bh[] = {40, 34, 44, 38, 42};
    const float gap = 7;
    Noise n{s}, m{s + 1}, e{s + 2};
    Field h;
    img.each([&](float x, float y) {
        float rowh = bh[v] + gap, colw = bw[v] + gap;
        int row = static_cast<int>(std::floor((y + 11) / rowh));
        // Odd rows move by half a brick, so the upright joints do not line up.
        float xo = x + (row % 2 ? colw / 2 : 0) + 23;
        int col = static_cast<int>(std::floor(xo / colw));
        float lx = xo - col * colw, ly = y + 11 - row * rowh;
        float chip = 2.2f * e.fbm(x / 9, y / 9, 3);
        // Distance to the nearest brick edge, negative in the mortar. In variant 0 a pixel at lx
        // 50, ly 3 gives min(50, 70, 3, 37) = 3. The added noise roughens the edge by about 2
        // pixels either way.
        float inside = std::min(std::min(lx, colw - gap - lx), std::min(ly, rowh - gap - ly)) + chip;
        // One mask for colour and height: 0 is mortar, 1 is brick, with 2 pixels between. The
        // mortar therefore lies lower exactly where its colour shows.
        float inb = smooth(0.0f, 2.0f, inside);
        // Two separate numbers, so whether a brick is burnt does not follow from its tone.
        float id = hashf(col, row, s), id2 = hashf(col, row, s + 1);
        C3 b = base[v] * (0.8f + 0.35f * id);
        if (v == 0 || v == 4)
            b = mix(b, rgb(60, 30, 26), id2 > 0.8f ? 0.5f : 0.0f); // a few burnt ones
        if (v == 2)
            b = mix(b, rgb(150, 96, 60), smooth(0.3f, 0.9f, n.fbm(x / 30, y / 30, 3)) * 0.6f);
        b = b * (0.9f + 0.16f * n.fbm(x / 14, y / 14, 4));
        if (v == 3)
            b = mix(b, rgb(150, 70, 50) * (0.8f + 0.3f * id),
                    smooth(0.2f, 0.3f, m.fbm(x / 90, y / 90, 5))); // paint off
        C3 mo = mortar[v] * (0.85f + 0.2f * m.fbm(x / 5, y / 5, 2));
        h.at(static_cast<int>(x), static_cast<int>(y)) = inb * 3 + 0.5f * n.fbm(x / 6, y / 6, 3);
        return mix(mo, b, inb);
    });
    relight(img, h, 1.4f, 0.5f);
    grain(img, s + 9, 0.04f);
}

void granite(Image &img, int v, uint32_t s) {
    const C3 pal[][4] = {
        {rgb(210, 210, 206), rgb(40, 40, 42), rgb(140, 140, 140), rgb(90, 90, 92)},
        {rgb(196, 130, 120), rgb(30, 28, 28), rgb(214, 206, 200), rgb(150, 100, 96)},
        {rgb(14, 14, 16), rgb(28, 28, 30), rgb(190, 150, 80), rgb(40, 40, 44)},
        {rgb(120, 56, 40), rgb(24, 20, 20), rgb(150, 80, 56), rgb(70, 40, 34)},
        {rgb(60, 66, 80), rgb(26, 28, 34), rgb(120, 140, 170), rgb(90, 96, 110)},
    };
    // Shares of the four minerals in pal. Each row adds up to 1 and should go on doing so, since a
    // number from 0 to 1 is matched against the running sum.
    const float weight[][4] = {{0.4f, 0.2f, 0.25f, 0.15f},
                               {0.45f, 0.2f, 0.2f, 0.15f},
                               {0.55f, 0.35f, 0.03f, 0.07f},
                               {0.45f, 0.3f, 0.15f, 0.1f},
                               {0.35f, 0.3f, 0.15f, 0.2f}};
    const float size[] = {5, 7, 4, 12, 9};
    Noise n{s};
    img.each([&](float x, float y) {
        float wx = x + 3 * n(x / 20, y / 20), wy = y + 3 * n(x / 20 + 5, y / 20);
        Cell c = worley(wx / size[v], wy / size[v], s + 3);
        Cell c2 = worley(wx / (size[v] * 0.4f), wy / (size[v] * 0.4f), s + 4);
        float pick = hashf(c.id, 1, s);
        // About a third of the small cells override the large crystal, which scatters fine specks
        // through the coarse grain.
        if (hashf(c2.id, 2, s) < 0.35f)
            pick = hashf(c2.id, 1, s);
        int k = 0;
        float acc = weight[v][0];
        // Walks the running sum until it covers pick. For variant 0, pick 0.5 passes 0.4 and stops
        // at 0.6 with k = 1. The limit k < 3 keeps the index inside the table should rounding
        // leave the sum just under 1.
        while (k < 3 && pick > acc)
            acc += weight[v][++k];
        C3 col = pal[v][k] * (0.88f + 0.22f * hashf(c.id, 3, s));
        if (v == 4 && k == 2)
            col = col * (1 + 0.4f * std::sin(x / 7 + hashf(c.id, 4, s) * 6)); // blue sheen
        float ref = 0.06f * smooth(0.3f, 1, n.fbm(x / 300, y / 300, 2) + 0.5f);
        return col + C3{ref, ref, ref};
    });
    blur(img, 1, 1);
    grain(img, s + 9, 0.03f);
}

void slate(Image &img, int v, uint32_t s) {
    const C3 base[] = {rgb(72, 80, 90), rgb(76, 86, 80), rgb(88, 80, 74), rgb(46, 46, 50), rgb(84, 72, 84)};
    Noise a{s}, b{s + 1}, c{s + 2};
    Field h;
    img.each([&](float x, float y) {
        float height;
        if (v == 4) {
            // a roof of overlapping tiles
            const float tw = 110, th = 70;
            int row = static_cast<int>(std::floor(y / th));
            float xo = x + (row % 2 ? tw / 2 : 0);
            float ly = fract(y / th), lx = fract(xo / tw);
            float edge = smooth(0.0f, 0.03f, lx) * smooth(1.0f, 0.97f, lx);
            // The height climbs down the tile and drops back at the next row, so relight draws a
            // line under the lower edge. The upright joints are sunk by 2.
            height = ly * 1.5f + row * 0.2f - (1 - edge) * 2 + 0.2f * a.fbm(x / 30, y / 8, 3);
        } else {
            // split planes of the cleft face, with fine grit on them
            float lay = a.fbm(x / 330, y / 150, 4) * 3 + 0.25f * a.fbm(x / 60, y / 30, 3) + y / 400;
            // Cuts the smooth layer value into terraces. A step is 0.32 high, of which the sloping
            // fract term gives back 0.15, so flat planes meet at small ledges.
            height =
                0.8f * std::floor(lay * 2.5f) / 2.5f + 0.15f * fract(lay * 2.5f) + 0.12f * b.fbm(x / 9, y / 9, 3);
        }
        h.at(static_cast<int>(x), static_cast<int>(y)) = height;
        float tone = 0.88f + 0.16f * b.fbm(x / 120, y / 90, 4) + 0.05f * c.fbm(x / 3, y / 3, 2);
        C3 col = base[v] * tone;
        if (v == 2)
            col = mix(col, rgb(140, 92, 56), smooth(0.2f, 0.6f, c.fbm(x / 80, y / 60, 4)) * 0.6f);
        return col;
    });
    relight(img, h, v == 4 ? 8.f : 3.f, v == 4 ? 0.6f : 0.45f, 0.05f, 10);
    grain(img, s + 9, 0.035f);
}

// Shared by copper and brass: brushed, hammered, weathered, polished and etched metal.
void metal(Image &img, int v, uint32_t s, C3 hi, C3 lo, C3 patina) {
    Noise a{s}, b{s + 1}, c{s + 2};
    Field h;
    img.each([&](float x, float y) {
        float env =
            0.5f + 0.5f * std::sin((x * 0.9f + y * 0.5f) / 420 * PI + 0.8f + 0.6f * a.fbm(x / 400, y / 400, 2));
        float t = 0.35f + 0.6f * env, height = 0;
        if (v == 0 || v == 3) // brushed
            t += 0.14f * (a(x / 240, y * 0.9f) * 0.6f + b(x / 70, y * 2.7f) * 0.4f);
        if (v == 1) {
            Cell cl = worley(x / 26, y / 26, s + 3, 0.8f);
            // Highest at the cell's point and falling with the square of the distance, so the
            // dents' borders form sharp valleys. The values stay small, which is why relight gets
            // a depth of 60 for this variant.
            height = -cl.f1 * cl.f1;
        }
        if (v == 4) {
            // engine turning: overlapping spots of circular brushing, laid row by row
            const float d = 38, r = 30;
            int i0 = static_cast<int>(std::floor(x / d)), j0 = static_cast<int>(std::floor(y / d));
            int best = -1;
            float bx = 0, by = 0;
            for (int j = j0 - 1; j <= j0 + 1; j++)
                for (int i = i0 - 1; i <= i0 + 1; i++) {
                    float cx = i * d + (j % 2 ? d / 2 : 0), cy = j * d;
                    // Of the spots covering the pixel the highest key wins: the lower row first,
                    // then the one further right. This gives the same overlap throughout, whatever
                    // the search order.
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r && j * 10000 + i > best)
                        best = j * 10000 + i, bx = x - cx, by = y - cy;
                }
            float ang = std::atan2(by, bx), rad = std::sqrt(bx * bx + by * by);
            t = 0.3f + 0.45f * env +
                0.35f * std::pow(std::fabs(std::cos(ang - 0.7f)), 3) * (0.6f + 0.4f * a(rad * 1.3f, ang));
        }
        C3 col = mix(lo, hi, clamp01(t));
        if (v == 2) {
            float p = a.fbm(x / 120, y / 120, 6) + 0.15f * b.fbm(x / 12, y / 12, 3);
            col = mix(col * 0.75f, patina * (0.85f + 0.3f * c.fbm(x / 20, y / 20, 3)), smooth(-0.05f, 0.2f, p));
            // The same contour that sets the colour raises the patina, so its edge is lit as a
            // crust.
            height = smooth(-0.05f, 0.2f, p) * 0.6f;
        }
        if (v == 3) {
            // oxidised and dull in patches, with bright scratches through the tarnish
            float tarn = smooth(-0.45f, 0.45f, b.fbm(x / 160, y / 160, 4) + 0.15f * c.fbm(x / 14, y / 14, 3));
            C3 oxide = mix(lo * 0.7f, lo * rgb(190, 130, 110), 0.5f + 0.5f * c.fbm(x / 50, y / 50, 3));
            col = mix(col * 0.9f, oxide, tarn * 0.7f);
            float scratch = smooth(0.9f, 0.98f, std::fabs(c(x / 350 + y / 6, y / 350 - x / 17)));
            col = mix(col, hi * 0.95f, scratch * 0.6f);
        }
        h.at(static_cast<int>(x), static_cast<int>(y)) = height;
        return col;
    });
    // Just variants 1 and 2 have relief. The hammered metal gets its highlight in the metal's own
    // light colour instead of white.
    if (v == 1)
        relight(img, h, 60, 0.6f, 0.45f, 25, hi);
    if (v == 2)
        relight(img, h, 5, 0.4f);
    grain(img, s + 9, 0.025f);
}

void copper(Image &img, int v, uint32_t s) {
    // Copper and brass share the painter and differ in colours. Their patterns differ too, since
    // the seed comes from the name.
    metal(img, v, s, rgb(240, 160, 110), rgb(120, 52, 26), rgb(80, 160, 136));
}
void brass(Image &img, int v, uint32_t s) {
    metal(img, v, s, rgb(246, 214, 130), rgb(124, 90, 34), rgb(90, 120, 80));
}

void denim(Image &img, int v, uint32_t s) {
    const C3 indigo[] = {rgb(30, 44, 84), rgb(58, 86, 132), rgb(118, 146, 184), rgb(36, 36, 40), rgb(50, 84, 140)};
    const C3 weft[] = {rgb(206, 206, 196), rgb(210, 212, 208), rgb(226, 228, 226), rgb(120, 120, 124),
                       rgb(214, 208, 190)};
    const float pitch[] = {5, 5, 5, 5, 7};
    Noise a{s}, b{s + 1};
    img.each([&](float x, float y) {
        float p = pitch[v];
        int i = static_cast<int>(std::floor(x / p)), j = static_cast<int>(std::floor(y / p));
        // i - j can be negative, and so can its remainder in C++: -1 % 4 is -1. Adding 4 and
        // taking the remainder again gives 3 and keeps the twill running unbroken across the
        // diagonal.
        bool up = ((i - j) % 4 + 4) % 4 != 0; // 3/1 twill: the warp shows three times in four
        float fx = fract(x / p), fy = fract(y / p);
        float across = up ? fx : fy;
        float bulge = std::sin(PI * across);
        // ring-spun warp: each thread's dye is uneven along it, in slubs
        float slub = 0.5f + 0.5f * a(i * 3.1f, y / 18) * 0.7f + 0.3f * a(i * 7.3f, y / 5);
        float fuzz = a.fbm(x / 1.5f, y / 1.5f, 2);
        C3 w = mix(indigo[v], weft[v], clamp01(0.35f * (slub - 0.45f))) *
               (0.75f + 0.35f * slub + 0.12f * hashf(i, 0, s));
        // The weft is mixed a third of the way towards indigo, as the blue threads beside it show
        // through.
        C3 col = up ? w : mix(weft[v], indigo[v], 0.35f) * (0.8f + 0.15f * hashf(j, 1, s));
        col = col * (0.55f + 0.5f * bulge) * (1 + 0.08f * fuzz);
        float fade = 0.5f + 0.5f * b.fbm(x / 160, y / 90, 4);
        if (v == 1 || v == 2)
            col = mix(col, weft[v] * 0.9f, smooth(0.5f, 0.9f, fade) * 0.35f * (up ? 1.f : 0.3f));
        if (v == 4) {
            // acid wash: bleached in marbled veins and blotches
            float wx = x + 60 * b.fbm(x / 200, y / 200, 3), wy = y + 60 * b.fbm(x / 200 + 5, y / 200, 3);
            float vein = b.turb(wx / 150, wy / 150, 5);
            // Low turbulence marks the veins: below 0.05 they are fully bleached, above 0.3
            // untouched.
            float bleach = smooth(0.3f, 0.05f, vein) * (0.75f + 0.25f * fuzz);
            col = mix(col, weft[v] * (0.8f + 0.22f * bulge), bleach * (up ? 0.8f : 0.6f));
        }
        return col;
    });
    blur(img, 1, 1);
    grain(img, s + 9, 0.04f);
}

void paper(Image &img, int v, uint32_t s) {
    const C3 base[] = {rgb(242, 240, 234), rgb(176, 136, 92), rgb(238, 228, 204), rgb(236, 236, 232),
                       rgb(196, 194, 186)};
    Noise a{s}, b{s + 1};
    Field h;
    img.each([&](float x, float y) {
        // Two noises stretched at right angles to each other, so the fibres lie both ways.
        float fibre = 0.5f * a.fbm(x / 3, y / 12, 3) + 0.5f * a.fbm(x / 14, y / 3, 3);
        float cloud = b.fbm(x / 60, y / 60, 5);
        float height = 0.3f * fibre;
        if (v == 3) {
            Cell c = worley(x / 95 + 0.3f * b.fbm(x / 200, y / 200, 2), y / 95, s + 3, 0.9f);
            // Crumpled paper: the height falls to the cell borders, which become the folds, while
            // the cells between them stay fairly even facets.
            height += 10 * (c.f2 - c.f1) + 3 * c.f1;
        }
        float t = 1 + 0.03f * fibre + 0.03f * cloud;
        if (v == 1)
            t += 0.07f * fibre;
        // Darkens a line every 7 pixels down the sheet and a thin upright one every 150, the marks
        // of a paper mould.
        if (v == 2)
            t -= 0.05f * smooth(0.5f, 0.0f, std::fabs(fract(y / 7) - 0.5f)) * 0.6f +
                 0.05f * smooth(0.03f, 0, std::fabs(fract(x / 150) - 0.5f));
        C3 col = base[v] * t;
        if (v == 4 || v == 1) {
            // Dividing by 3 before the cast makes blocks of 3 by 3 pixels share one hash, so a
            // fleck is a small square and not a single pixel. About one block in 173 is dark.
            uint32_t hsh = hash3(static_cast<int>(x / 3), static_cast<int>(y / 3), s + 5);
            if (hsh % 173 == 0)
                col = col * (v == 4 ? 0.55f : 0.7f);
            if (v == 4 && hsh % 331 == 1)
                col = mix(col, rgb(90, 120, 170), 0.5f);
        }
        h.at(static_cast<int>(x), static_cast<int>(y)) = height;
        return col;
    });
    relight(img, h, v == 3 ? 1.6f : 3, v == 3 ? 0.6f : 0.2f);
    grain(img, s + 9, 0.015f);
}

// Frosted glass before a window: the room behind shows only as soft light and shapes.
void frosted(Image &img, uint32_t s) {
    // Kept apart from img, since the glass reads displaced pixels. Reading them from img would
    // pick up pixels already replaced.
    Image back;
    Noise a{s}, b{s + 1};
    const C3 behind[] = {rgb(200, 210, 220), rgb(120, 150, 180), rgb(250, 250, 250)};
    back.each([&](float x, float y) {
        float m = 0.5f + 0.5f * a.fbm(x / 220, y / 220, 3), n = 0.5f + 0.5f * b.fbm(x / 160, y / 160, 3);
        C3 col = mix(mix(behind[0], behind[1], smooth(0.3f, 0.7f, m)), behind[2], smooth(0.55f, 0.8f, n));
        // window bars and a few lights in the room behind
        float bar = smooth(6, 3, std::fabs(std::fmod(x + 70, 230.f) - 115)) +
                    smooth(5, 2, std::fabs(std::fmod(y + 40, 190.f) - 95));
        col = mix(col, col * 0.35f, clamp01(bar));
        Cell l = worley(x / 70, y / 70, s + 11);
        if (l.id % 4 == 0)
            col = col + C3{0.5f, 0.45f, 0.35f} * smooth(0.25f, 0.15f, l.f1);
        return col;
    });
    // Blurring comes after the room is finished and before it is sampled, so that bars and lights
    // are soft while the frosting stays sharp.
    blur(back, 6, 2);
    Field h;
    h.each([&](float x, float y) { return 1.5f * a.fbm(x / 3, y / 3, 2); });
    img.each([&](float x, float y) {
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        float gx = h.get(ix + 1, iy) - h.get(ix - 1, iy), gy = h.get(ix, iy + 1) - h.get(ix, iy - 1);
        // The surface slope bends the view by 16 pixels per unit, so neighbouring pixels look at
        // different places and the shapes break up.
        int sx = std::clamp(static_cast<int>(x + gx * 16), 0, W - 1);
        int sy = std::clamp(static_cast<int>(y + gy * 16), 0, H - 1);
        C3 col = mix(back.at(sx, sy), rgb(236, 238, 240), 0.35f);
        // The clamp comes before the power because a negative slope cubed would darken the glass.
        float spec = std::pow(clamp01(-gx * 0.3f - gy * 0.3f), 3) * 1.2f;
        return col + C3{spec, spec, spec};
    });
    blur(img, 1, 1);
    grain(img, s + 9, 0.02f);
}

// A daylit view seen through glass: sky, foliage, a wall and a dark frame, softened by distance.
void outside(Image &back, uint32_t s, C3 sky_hi, C3 sky_lo, C3 leaf_dark, C3 leaf_light, int soft) {
    Noise a{s + 21}, b{s + 22}, c{s + 23};
    back.each([&](float x, float y) {
        C3 col = mix(sky_hi, sky_lo, clamp01(y / H * 1.2f + 0.2f * a.fbm(x / 300, y / 300, 2)));
        // The second term grows from -0.72 at the top to 0.88 at the bottom, so the noise decides
        // the treeline in the middle while sky and foliage win at the ends.
        float trees = a.fbm(x / 110, y / 110, 4) + (y / H - 0.45f) * 1.6f;
        C3 leaf = mix(leaf_dark, leaf_light, clamp01(0.5f + 0.9f * b.fbm(x / 25, y / 25, 3)));
        col = mix(col, leaf, smooth(-0.05f, 0.05f, trees));
        // a pale wall low down and a dark window frame across it
        col = mix(col, rgb(214, 204, 186) * (0.9f + 0.1f * c.fbm(x / 60, y / 60, 2)), smooth(318, 326, y));
        float frame = smooth(14, 10, std::fabs(x - 470)) + smooth(10, 7, std::fabs(y - 300));
        return mix(col, rgb(46, 42, 40), clamp01(frame));
    });
    // The caller sets the softness: 4 for the shattered pane, up to 8 for the reeded one.
    blur(back, soft, 2);
}

// Nearest pixel, with positions outside the frame pulled to its edge. The glass variants bend the
// view and can ask for such positions near the border.
C3 sample(Image &back, float x, float y) {
    return back.at(std::clamp(static_cast<int>(x), 0, W - 1), std::clamp(static_cast<int>(y), 0, H - 1));
}

void glass(Image &img, int v, uint32_t s) {
    // Frosted glass builds its own background, so it leaves before the outdoor view is made.
    if (v == 1)
        return frosted(img, s);
    Image back;
    Noise a{s}, b{s + 1}, c{s + 2};
    switch (v) {
    case 0:
        outside(back, s, rgb(232, 238, 240), rgb(170, 196, 216), rgb(40, 70, 40), rgb(150, 180, 90), 8);
        break;
    case 2:
        outside(back, s, rgb(226, 232, 238), rgb(96, 116, 140), rgb(20, 30, 26), rgb(70, 90, 70), 4);
        break;
    case 3:
        outside(back, s, rgb(240, 240, 234), rgb(176, 200, 222), rgb(50, 80, 36), rgb(190, 196, 100), 5);
        break;
    default:
        outside(back, s, rgb(240, 248, 252), rgb(150, 190, 220), rgb(40, 90, 60), rgb(140, 190, 110), 7);
        break;
    }
    Field dimples;
    // The dimples are worked out beforehand, because bending the view needs the heights of
    // neighbouring pixels.
    if (v == 3) {
        dimples.each([&](float x, float y) {
            float wx = x + 5 * a(x / 40, y / 40), wy = y + 5 * b(x / 40, y / 40);
            Cell cl = worley(wx / 26, wy / 26, s + 3, 0.85f);
            return cl.f1 * cl.f1 * 30;
        });
        // Rounds the sharp ridges where two dimples meet.
        blur(dimples, 3, 2);
    }
    img.each([&](float x, float y) {
        C3 col;
        switch (v) {
        case 0: { // reeded: each rib a small lens that shows a strip of the view inverted
            const float R = 17;
            float t = fract(x / R), cx = (std::floor(x / R) + 0.5f) * R;
            float bend = 0.02f * std::sin(y / 90 + cx / 40);
            // The minus sign flips the strip: moving right within the rib moves left in the view.
            // The factor 3.2 makes a 17 pixel rib show about 54 pixels of it.
            col = sample(back, cx - (t - 0.5f + bend) * R * 3.2f, y + 6 * (t - 0.5f));
            col = mix(col, rgb(226, 236, 232), 0.12f);
            float e = std::fabs(t - 0.5f) * 2;
            col = col * (1 - 0.45f * smooth(0.7f, 1.0f, e)) * (0.9f + 0.15f * smooth(0.6f, 0.0f, e));
            float spec = 0.55f * std::exp(-std::pow((t - 0.28f) / 0.05f, 2)) +
                         0.15f * std::exp(-std::pow((t - 0.78f) / 0.06f, 2));
            spec *= 0.7f + 0.3f * std::sin(y / 130 + 0.5f);
            col = col + C3{spec, spec, spec};
            break;
        }
        case 2: { // toughened glass shattered into small pieces, the impact point above right
            float ix = x - 430, iy = y - 150, r = std::sqrt(ix * ix + iy * iy);
            float k = 6 + r * 0.012f; // pieces grow away from the impact, longer along the rays
            float wx = ix + 3 * a(x / 30, y / 30), wy = iy + 3 * b(x / 30, y / 30);
            Cell cl = worley(wx / k, wy / k, s + 3, 0.95f);
            // Each piece shifts the view by one offset of up to 5 pixels, constant over the piece,
            // so the picture jumps at the cracks.
            float ox = (hashf(cl.id, 1, s) - 0.5f) * 10, oy = (hashf(cl.id, 2, s) - 0.5f) * 10;
            col = sample(back, x + ox, y + oy) * (0.88f + 0.2f * hashf(cl.id, 3, s));
            col = mix(col, rgb(150, 190, 180) * 0.8f, 0.12f);
            // cracks scatter light: bright thin lines with a dark edge
            float e = (cl.f2 - cl.f1) * k;
            float th = std::atan2(iy, ix);
            float ray = 0;
            for (int i = 0; i < 11; i++) {
                float ang = hashf(i, 7, s) * 2 * PI;
                // Angle times radius is the distance to the ray in pixels, so the eleven long
                // cracks do not widen outwards. They fade in between 8 and 30 pixels from the
                // impact.
                float d = std::fabs(std::remainder(th - ang, 2 * PI)) * r;
                ray = std::max(ray, smooth(1.6f, 0.3f, d) * smooth(8, 30, r));
            }
            float line = std::max(smooth(1.1f, 0.2f, e), ray);
            col = col * (1 - 0.3f * smooth(2.5f, 1.0f, e) * (1 - line));
            col = mix(col, rgb(245, 248, 250), line * (0.55f + 0.35f * hashf(cl.id, 4, s)));
            col = mix(col, rgb(250, 252, 252), smooth(24, 4, r) * 0.85f); // crushed at the impact
            break;
        }
        case 3: { // hammered: a skin of rounded dimples, each bending the view and catching the light
            int ix = static_cast<int>(x), iy = static_cast<int>(y);
            // Slopes across the dimple steer both the bending of the view and the highlight, so
            // the two agree.
            float gx = dimples.get(ix + 1, iy) - dimples.get(ix - 1, iy),
                  gy = dimples.get(ix, iy + 1) - dimples.get(ix, iy - 1);
            col = sample(back, x + gx * 8, y + gy * 8);
            col = mix(col, rgb(226, 238, 236), 0.12f);
            float face = -(gx * 0.6f + gy * 0.7f) * 0.4f;
            float spec = std::pow(clamp01(face), 6) * 0.55f;
            col = col * (0.96f + 0.1f * std::clamp(face, -1.f, 1.f)) + C3{spec, spec, spec};
            break;
        }
        default: { // glass blocks in mortar
            const float B = 160, M = 14;
            float lx = fract((x + 40) / B) * B, ly = fract((y + 56) / B) * B;
            float ex = std::min(lx, B - lx), ey = std::min(ly, B - ly);
            // Half of the 14 pixel joint belongs to each block, so ed is negative within 7 pixels
            // of the cell's border.
            float ed = std::min(ex, ey) - M / 2; // distance inside the block's edge
            if (ed < 0) {
                // mortar, shaded where it sinks between the blocks
                float m = 0.9f + 0.1f * c.fbm(x / 3, y / 3, 2) + 0.05f * a.fbm(x / 30, y / 30, 2);
                // 0 in the middle of the joint and 1 at the block, so the mortar looks hollow.
                float sink = 1 - std::fabs(std::min(ex, ey) - M / 2) / (M / 2);
                col = rgb(196, 192, 182) * m * (0.72f + 0.28f * sink);
                // Leaves the switch early; the glass terms below assume ed is not negative.
                break;
            }
            float u = lx / B, w = ly / B;
            // a wavy inner face, rippled one way on the front and the other way on the back
            float gx = std::cos(u * 2 * PI * 7 + 1.3f * std::sin(w * 2 * PI * 2)),
                  gy = std::cos(w * 2 * PI * 7 + 1.3f * std::sin(u * 2 * PI * 2));
            col = sample(back, x + 14 * gx, y + 14 * gy);
            col = mix(col, rgb(200, 230, 220), 0.2f) * rgb(226, 246, 238);
            // the thick walls at the edge, seen end on: green and bright
            float wall = smooth(16, 12, ed);
            col = mix(col, rgb(150, 200, 176) * (0.8f + 0.4f * smooth(0, 4, ed) * smooth(9, 5, ed)), wall * 0.8f);
            col = col * (1 - 0.35f * smooth(3, 0, ed)); // a dark line where the halves meet the mortar
            // the pillowed face reflects a soft light at its upper left
            float hx = u - 0.32f, hy = w - 0.3f;
            float sheen = std::exp(-(hx * hx + hy * hy) / 0.03f) * 0.28f;
            float glint = std::exp(-std::pow((ed - 18) / 1.5f, 2)) * (u + w < 0.9f ? 0.35f : 0.08f);
            col = col + C3{sheen + glint, sheen + glint, sheen + glint};
            break;
        }
        }
        return col;
    });
    grain(img, s + 9, 0.02f);
}

void water(Image &img, int v, uint32_t s) {
    Noise a{s}, b{s + 1}, c{s + 2};
    img.each([&](float x, float y) {
        switch (v) {
        case 0:
        case 3: { // caustics on the bottom of a pool or a shallow sea
            float k = v == 0 ? 1.f : 1.4f;
            float wx = x + 18 * a.fbm(x / 120, y / 120, 3), wy = y + 18 * b.fbm(x / 120, y / 120, 3);
            // Two cell layers of different size. The thin borders between cells form the net of
            // light, and layering two of them hides the regular cell look.
            Cell c1 = worley(wx / (44 * k), wy / (44 * k), s + 3),
                 c2 = worley(wx / (30 * k) + 7, wy / (30 * k), s + 4);
            float l = std::pow(smooth(0.2f, 0.0f, c1.f2 - c1.f1), 2) * 0.7f +
                      std::pow(smooth(0.15f, 0.0f, c2.f2 - c2.f1), 2) * 0.45f;
            C3 deep = v == 0 ? rgb(20, 110, 170) : rgb(40, 170, 170),
               light = v == 0 ? rgb(170, 235, 255) : rgb(220, 250, 230);
            C3 col = mix(deep, deep * 1.25f, 0.5f + 0.5f * c.fbm(x / 200, y / 200, 3));
            if (v == 3)
                col = mix(col, rgb(200, 190, 140), 0.25f);
            return mix(col, light, clamp01(l));
        }
        case 1: { // open sea with sun glitter
            float wave = a.fbm(x / 90, y / 30, 5) + 0.5f * b.fbm(x / 20, y / 8, 3);
            C3 col = mix(rgb(8, 36, 70), rgb(30, 84, 120), clamp01(0.5f + 0.8f * wave));
            // Glitter appears on the peaks of a fine noise, more easily on wave crests, and
            // weakens to half towards the bottom.
            float glit = smooth(0.55f, 0.8f, c.fbm(x / 4, y / 2, 2) + 0.3f * wave) * (1 - y / H * 0.5f);
            return col + C3{1, 0.95f, 0.85f} * glit;
        }
        case 2: { // rings spreading on a still lake
            float h = 0;
            for (int i = 0; i < 4; i++) {
                float cx = hashf(i, 0, s) * W, cy = hashf(i, 1, s) * H, r0 = 60 + hashf(i, 2, s) * 160;
                float r = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                // A wave about 57 pixels long, held by a bell curve round radius r0, so a ring
                // train is seen instead of ripples filling the lake.
                h += std::sin(r / 9) * std::exp(-std::pow((r - r0) / 50, 2));
            }
            h += 0.25f * a.fbm(x / 60, y / 20, 3);
            C3 sky = mix(rgb(22, 40, 58), rgb(130, 168, 196), clamp01(y / H * 0.6f + 0.4f * h + 0.2f));
            return sky + C3{0.5f, 0.55f, 0.6f} * (0.5f * smooth(0.55f, 0.9f, h)); // crests catch the light
        }
        default: { // ripples reflecting sky and trees
            // a sum of wind waves; the slope towards the viewer decides how much sky it mirrors
            float slope = 0;
            for (int i = 0; i < 12; i++) {
                // Directions stay within 0.9 radians of vertical, and amplitudes fall from 0.45 to
                // about 0.1, so a few long swells carry many small ones.
                float ang = -PI / 2 + 1.8f * (hashf(i, 0, s) - 0.5f), k = 0.07f + 0.2f * hashf(i, 1, s);
                float dx = std::cos(ang), dy = std::sin(ang), amp = 0.45f / (1 + 0.3f * i);
                float ph = k * (x * dx + y * dy) + 6 * hashf(i, 2, s) + 2.5f * a.fbm(x / 120, y / 120, 2);
                // Uses the cosine, the slope of a sine wave, times dy for the part that tilts
                // towards the viewer.
                slope += amp * dy * std::cos(ph);
            }
            slope += 0.25f * b.fbm(x / 12, y / 5, 2);
            C3 sky = mix(rgb(110, 160, 196), rgb(226, 238, 244), clamp01(0.5f + c.fbm(x / 300, y / 300, 2)));
            return mix(rgb(14, 46, 48), sky, smooth(-0.4f, 0.9f, slope));
        }
        }
    });
    blur(img, 1, 1);
    grain(img, s + 9, 0.02f);
}

void bark(Image &img, int v, uint32_t s) {
    Noise a{s}, b{s + 1}, c{s + 2};
    Field h;
    img.each([&](float x, float y) {
        float height = 0;
        C3 col;
        switch (v) {
        case 0: { // deep furrows
            // The noise is folded so that its zero lines become ridges, and y is stretched far
            // more than x, which makes them run up the trunk. The cube below narrows the ridges
            // and widens the furrows.
            float r = 1 - std::fabs(a.fbm(x / 55 + 0.4f * b.fbm(x / 90, y / 240, 3), y / 260, 5));
            height = std::pow(r, 3) * 3;
            col = mix(rgb(40, 34, 28), rgb(130, 118, 100), smooth(0.3f, 0.9f, r)) *
                  (0.9f + 0.2f * c.fbm(x / 8, y / 8, 3));
            break;
        }
        case 1: { // birch
            // Short dashes lying across the trunk, multiplied by a second noise so that they come
            // in groups.
            float lent = smooth(0.55f, 0.75f, a(x / 30, y / 3.5f)) * smooth(0.1f, 0.4f, b(x / 80, y / 40));
            float patch = smooth(0.35f, 0.5f, c.fbm(x / 60, y / 120, 4));
            col = rgb(232, 228, 218) * (0.92f + 0.08f * b.fbm(x / 20, y / 50, 3));
            col = mix(col, rgb(40, 36, 34), clamp01(lent + patch * 0.85f));
            col = mix(col, rgb(210, 170, 120), smooth(0.2f, 0.5f, a.fbm(x / 100, y / 100, 3)) * 0.25f);
            height = -lent - patch;
            break;
        }
        case 2: { // pine plates
            // Cells of 48 by 150 pixels give upright plates, and the small noise on x bends their
            // sides.
            Cell p = worley(x / 48 + 0.25f * a(x / 40, y / 40), y / 150, s + 3, 0.8f);
            float gap = smooth(0.0f, 0.12f, p.f2 - p.f1);
            float flake = 0.5f + 0.5f * b.fbm(x / 12, y / 12, 3);
            col = mix(rgb(40, 22, 16),
                      mix(rgb(150, 80, 50), rgb(190, 130, 90), flake) * (0.8f + 0.3f * hashf(p.id, 0, s)), gap);
            height = gap * 2 + flake * 0.8f + 0.6f * a.fbm(x / 20, y / 6, 3);
            break;
        }
        case 3: { // smooth beech with lichen
            col = rgb(150, 150, 144) * (0.9f + 0.12f * a.fbm(x / 40, y / 70, 5));
            // One mask colours the lichen and raises it in the height below, so the light picks
            // out its edge.
            float lich = smooth(0.25f, 0.45f, b.fbm(x / 50, y / 50, 5));
            col = mix(col, rgb(150, 170, 110), lich * 0.7f);
            col = mix(col, rgb(70, 70, 66), smooth(0.55f, 0.7f, c(x / 120, y / 14)) * 0.5f);
            height = 0.4f * a.fbm(x / 15, y / 30, 3) + lich * 0.5f;
            break;
        }
        default: { // redwood fibres
            // Fibres 6 pixels wide and 140 long, swaying together through the slow noise on x.
            float str = a.fbm(x / 6 + 3 * b.fbm(x / 100, y / 200, 2), y / 140, 4);
            float r = 1 - std::fabs(b.fbm(x / 40, y / 300, 4));
            col = mix(rgb(70, 30, 18), rgb(170, 90, 56), clamp01(0.5f + 0.8f * str)) * (0.5f + 0.6f * r);
            height = str + 2 * r;
            break;
        }
        }
        h.at(static_cast<int>(x), static_cast<int>(y)) = height;
        return col;
    });
    relight(img, h, 4, 0.5f);
    grain(img, s + 9, 0.04f);
}

using Painter = void (*)(Image &, int, uint32_t);
// Indexed with the material number from find_skin, so the order must be that of MATERIALS.
const Painter PAINTERS[] = {cement, rust,    wood,  plants, vinyl, stainless, sand,  marble, leather, carbon,
                            brick,  granite, slate, copper, brass, denim,     paper, glass,  water,   bark};
// Catches a missing entry when compiling. Two entries in the wrong order would still pass, and a
// name would get another material's picture.
static_assert(std::size(PAINTERS) == std::size(MATERIALS));

// ---- JPEG ----

std::vector<unsigned char> to_rgb8(const Image &img) {
    std::vector<unsigned char> out(W * H * 3);
    for (int i = 0; i < W * H; i++) {
        const C3 &p = img.px[i];
        // Rounds to the nearest step after clamping, so 0.999 becomes 255, where a plain cast
        // would give 254.
        out[i * 3] = static_cast<unsigned char>(std::lround(clamp01(p.r) * 255));
        out[i * 3 + 1] = static_cast<unsigned char>(std::lround(clamp01(p.g) * 255));
        out[i * 3 + 2] = static_cast<unsigned char>(std::lround(clamp01(p.b) * 255));
    }
    return out;
}

// Baseline JFIF, optimised Huffman tables, 4:2:0 chroma.
std::vector<unsigned char> encode(const std::vector<unsigned char> &rgb8, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler must be in place before the compressor is created. libjpeg's standard one
    // prints a message and exits the program, so an encoding failure ends the run before an output
    // file is opened.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // Given a null pointer and size 0, jpeg_mem_dest allocates the buffer itself and grows it. The
    // finished buffer belongs to this function, hence the free below.
    unsigned char *mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = W;
    cinfo.image_height = H;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Reads in_color_space, so it has to follow the input description. For RGB input it chooses
    // YCbCr with chroma halved both ways, and it resets the fields set below.
    jpeg_set_defaults(&cinfo);
    // TRUE keeps the quantisation values within the 255 that baseline JPEG allows.
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    // The integer transform, which does not depend on floating point rounding.
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines moves next_scanline forward itself. The cast serves its signature;
        // the row is just read.
        JSAMPROW row = const_cast<unsigned char *>(&rgb8[cinfo.next_scanline * W * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // The last bytes are flushed here, so mem and size are final for the copy only after this
    // call.
    jpeg_finish_compress(&cinfo);
    std::vector<unsigned char> out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    free(mem);
    return out;
}

// The quality is stepped until the file lands inside the size range.
std::vector<unsigned char> encode_in_range(const std::vector<unsigned char> &rgb8) {
    int q = START_QUALITY;
    std::vector<unsigned char> out = encode(rgb8, q);
    // Size is compared as signed long to match the limits. At quality 30 the search gives up and
    // keeps the file it has.
    while (static_cast<long>(out.size()) > MAX_BYTES && q > 30)
        out = encode(rgb8, q -= 4);
    // Plain pictures compress too well, so quality climbs until the file reaches the minimum or
    // quality reaches 97. The last encoding is returned in either case.
    while (static_cast<long>(out.size()) < MIN_BYTES && q < 97)
        out = encode(rgb8, ++q);
    return out;
}

// Returns 1 and fills both numbers on a match, else returns 0 and leaves them alone. "wood-03"
// gives material 2 and variant 2, as names count from 01 and variants from 0. The spelling must
// match in full, so "wood-3" is refused.
int find_skin(const std::string &name, int &material, int &variant) {
    for (int m = 0; m < static_cast<int>(std::size(MATERIALS)); m++)
        for (int v = 0; v < VARIANTS; v++) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s-%02d", MATERIALS[m], v + 1);
            if (name == buf) {
                material = m;
                variant = v;
                return 1;
            }
        }
    return 0;
}

uint32_t name_seed(const std::string &name) {
    uint32_t h = 2166136261u; // FNV-1a
    // unsigned char keeps bytes above 127 positive, so the seed is the same whether plain char is
    // signed or not.
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

// Returns 1 when the photo is in place and 0 after printing why not.
int write_file(const std::string &path, const std::vector<unsigned char> &bytes) {
    // The slash stays on the folder, so "/a.jpg" gives "/" and not an empty name.
    std::string dir = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "skingen: output folder %s does not exist\n", dir.c_str());
        return 0;
    }
    // a hidden name beside the photo until it is complete
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // "out/wood-03.jpg" becomes "out/.wood-03.jpg.tmp-" plus the process number. The same folder
    // means the same file system, which rename needs, and the number keeps parallel runs apart.
    std::string tmp = path.substr(0, path.size() - base.size()) + "." + base + ".tmp-" + std::to_string(getpid());
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "skingen: cannot write %s: %s\n", tmp.c_str(), std::strerror(errno));
        return 0;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a failed write. Buffered data may
    // reach the disk only here, so its result counts as well.
    ok = std::fclose(f) == 0 && ok;
    // After a failed write the rename is skipped, so a photo already at path stays as it was.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "skingen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(tmp.c_str());
        return 0;
    }
    return 1;
}

} // namespace

// Exits with 0 on success, 1 when the file could not be written and 2 for a wrong call or an
// unknown name.
int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const char *m : MATERIALS)
            for (int v = 1; v <= VARIANTS; v++)
                std::printf("%s-%02d\n", m, v);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: skingen NAME OUT.jpg | skingen --list\n");
        return 2;
    }
    std::string name = argv[1];
    int material = 0, variant = 0;
    if (!find_skin(name, material, variant)) {
        std::fprintf(stderr, "skingen: unknown skin name '%s' (see skingen --list)\n", name.c_str());
        return 2;
    }
    Image img;
    // find_skin has filled both numbers by now, so they are valid indexes into PAINTERS and the
    // painters' tables.
    PAINTERS[material](img, variant, name_seed(name));
    return write_file(argv[2], encode_in_range(to_rgb8(img))) ? 0 : 1;
}
