// trackgen_probe: decodes an MP3 file and prints what a listener would notice, as one JSON object:
// stream format, length, loudness, how tonal it is, its pitch classes and its tempo. Used by the tests
// of the track library.
//
//   trackgen_probe FILE.mp3
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include <lame/lame.h>

namespace {

// Has to be a power of two, because fft() halves and doubles its way through the length. At 44100
// Hz one bin is about 10.8 Hz wide and one frame lasts about 93 ms.
constexpr int FFT_SIZE = 4096;
constexpr int ENVELOPE_HOP = 512; // samples per onset-envelope step
constexpr double PI = 3.14159265358979323846;

// In-place radix-2 forward transform without scaling. The first loop puts the samples in
// bit-reversed order, with j kept as the mirror image of i: for n = 8, i = 1 gives j = 4 and i = 3
// gives j = 6. The second loop merges blocks of length 2, 4, 8 and so on up to n.
void fft(std::vector<std::complex<double>> &a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping on one side of the pair is enough; without the test the second visit would undo
        // the first.
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w(std::cos(2 * PI / len), -std::sin(2 * PI / len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u(1);
            for (size_t k = 0; k < len / 2; k++, u *= w) {
                std::complex<double> x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trackgen_probe FILE.mp3\n");
        return 2;
    }
    FILE *f = std::fopen(argv[1], "rb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        data.insert(data.end(), chunk, chunk + n);
    std::fclose(f);

    hip_t hip = hip_decode_init();
    std::vector<short> pcm_l(1152 * 64), pcm_r(1152 * 64);
    std::vector<double> left, right;
    mp3data_struct info{};
    int rate = 0, channels = 0, bitrate = 0;
    size_t pos = 0;
    // The tag size sits in four bytes of 7 bits and leaves out the 10-byte header: bytes 0, 0, 2,
    // 1 mean 2 * 128 + 1 = 257, so decoding starts at 267. The minimum keeps the unsigned
    // data.size() - pos below from wrapping when the size points past the end.
    if (data.size() >= 10 && data[0] == 'I' && data[1] == 'D' && data[2] == '3') // skip the ID3v2 tag
        pos = std::min<size_t>(data.size(), 10 + ((data[6] & 0x7Fu) << 21 | (data[7] & 0x7Fu) << 14 |
                                                  (data[8] & 0x7Fu) << 7 | (data[9] & 0x7Fu)));
    while (true) {
        size_t n = std::min<size_t>(4096, data.size() - pos);
        // A call returns at most one frame and buffers the rest of its input, so after the last
        // byte the loop goes on with n = 0 until nothing more comes out. By then pos equals
        // data.size(), where data has no element, and chunk merely supplies a valid address.
        int got = hip_decode1_headers(hip, n ? &data[pos] : chunk, n, pcm_l.data(), pcm_r.data(), &info);
        pos += n;
        if (got < 0)
            break;
        if (info.header_parsed && !rate)
            rate = info.samplerate, channels = info.stereo, bitrate = info.bitrate;
        for (int i = 0; i < got; i++)
            left.push_back(pcm_l[i] / 32768.0), right.push_back(pcm_r[i] / 32768.0);
        if (got == 0 && n == 0)
            break;
    }
    hip_decode_exit(hip);
    if (!rate || left.empty()) {
        std::fprintf(stderr, "trackgen_probe: %s: no MP3 audio\n", argv[1]);
        return 1;
    }

    const size_t n = left.size();
    double peak = 0, sum2 = 0, diff2 = 0;
    for (size_t i = 0; i < n; i++) {
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
        sum2 += left[i] * left[i] + right[i] * right[i];
        diff2 += (left[i] - right[i]) * (left[i] - right[i]);
    }

    // spectral flatness (0 for a pure tone, near 1 for white noise) and pitch-class energy
    std::vector<double> chroma(12, 0);
    double flat_sum = 0;
    int frames = 0;
    std::vector<std::complex<double>> buf(FFT_SIZE);
    for (size_t start = 0; start + FFT_SIZE <= n; start += FFT_SIZE) {
        for (int i = 0; i < FFT_SIZE; i++) {
            // The Hann window fades the frame to zero at both ends, so that a steady tone leaks
            // less into distant bins and keeps its low flatness.
            double w = 0.5 - 0.5 * std::cos(2 * PI * i / (FFT_SIZE - 1));
            buf[i] = w * 0.5 * (left[start + i] + right[start + i]);
        }
        fft(buf);
        double logsum = 0, sum = 0;
        int bins = 0;
        for (int k = 2; k < FFT_SIZE / 2; k++) {
            double p = std::norm(buf[k]) + 1e-12;
            logsum += std::log(p);
            sum += p;
            bins++;
            double hz = static_cast<double>(k) * rate / FFT_SIZE;
            if (hz >= 60 && hz <= 2000) {
                // MIDI note number modulo 12, so index 0 is C: 440 Hz gives 69 % 12 = 9, which is
                // A. At the lower limit of 60 Hz the note is still about 34, so the index cannot
                // be negative.
                int pc = static_cast<int>(std::lround(12 * std::log2(hz / 440.0) + 69)) % 12;
                chroma[pc] += p;
            }
        }
        // A silent frame adds up to about 2046 * 1e-12 and is left out, since the small constant
        // alone would make it look like flat noise. Flatness is the geometric mean of the bin
        // powers over their arithmetic mean.
        if (sum > 1e-6) {
            flat_sum += std::exp(logsum / bins) / (sum / bins);
            frames++;
        }
    }
    double ctotal = 0;
    for (double c : chroma)
        ctotal += c;
    for (double &c : chroma)
        c /= ctotal > 0 ? ctotal : 1;

    // tempo: autocorrelation of the rise of the loudness envelope
    std::vector<double> env;
    for (size_t s = 0; s + ENVELOPE_HOP <= n; s += ENVELOPE_HOP) {
        double e = 0;
        for (size_t i = s; i < s + ENVELOPE_HOP; i++)
            e += left[i] * left[i] + right[i] * right[i];
        env.push_back(std::sqrt(e / ENVELOPE_HOP));
    }
    std::vector<double> onset(env.size(), 0);
    for (size_t i = 1; i < env.size(); i++)
        onset[i] = std::max(0.0, env[i] - env[i - 1]);
    double hop_s = static_cast<double>(ENVELOPE_HOP) / rate, best = 0, bpm = 0;
    // The lags span beats of about 0.33 to 1 second. At 44100 Hz that is lag 28 to 86, or roughly
    // 185 down to 60 BPM, and lag 43 reads as 120.2 BPM. With no rise in the envelope nothing
    // exceeds 0 and bpm stays 0.
    for (int lag = static_cast<int>(0.33 / hop_s); lag <= static_cast<int>(1.0 / hop_s); lag++) {
        double acc = 0;
        for (size_t i = lag; i < onset.size(); i++)
            acc += onset[i] * onset[i - lag];
        if (acc > best)
            best = acc, bpm = 60 / (lag * hop_s);
    }
    double env_mean = 0, env_var = 0;
    for (double e : env)
        env_mean += e;
    env_mean /= env.size();
    for (double e : env)
        env_var += (e - env_mean) * (e - env_mean);
    env_var /= env.size();

    std::printf("{\"rate\":%d,\"channels\":%d,\"bitrate\":%d,\"seconds\":%.3f,\"peak\":%.4f,\"rms\":%.4f,"
                "\"side\":%.4f,\"flatness\":%.4f,\"envelope_cv\":%.4f,\"bpm\":%.1f,\"chroma\":[",
                rate, channels, bitrate, static_cast<double>(n) / rate, peak, std::sqrt(sum2 / (2 * n)),
                std::sqrt(diff2 / n), frames ? flat_sum / frames : 1.0, std::sqrt(env_var) / (env_mean + 1e-12),
                bpm);
    for (int i = 0; i < 12; i++)
        std::printf("%s%.4f", i ? "," : "", chroma[i]);
    std::printf("]}\n");
    return 0;
}
