// Widgets and layout fields of generations C and D: the layout cycles of 081-130, the markup of the equalizer
// kinds, deck extras and module widgets, the position grid rule, and the checks of the catalogue's layouts.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "record.h"

namespace {

// Both ranges include their ends. D_ROWS is indexed by num - FIRST_D, so a change of the D range
// needs as many rows as editions; the C tables are cycled and do not depend on the range.
constexpr int FIRST_C = 81, LAST_C = 130, FIRST_D = 131, LAST_D = 150;

// Fifty C editions run through these 25 shapes twice. The order is part of the rule in layout_c,
// so inserting or moving a name changes the expected shape of the editions after it.
constexpr std::array<std::string_view, 25> C_SHAPES = {
    "car-stereo",     "boombox",           "turntable",       "cassette-deck", "jukebox",
    "handheld",       "rack-unit",         "dashboard",       "tower",         "orb",
    "radio-cabinet",  "dj-controller",     "studio-console",  "phone",         "arcade-cabinet",
    "guitar-amp",     "spaceship-console", "vending-machine", "train-window",  "gramophone",
    "synth-keyboard", "mixer-strip",       "pedalboard",      "smart-speaker", "wall-jukebox"};

// The order matters here too: layout_c picks by index. The four names are also the ones pos_rule
// accepts.
constexpr std::array<std::string_view, 4> POSITIONS = {"bottom", "top", "left", "right"};
// Generation C cycles through these three extras. The fourth, SLEEP_FADE, is kept apart because
// layout_errors reports it when a C edition has it.
constexpr std::array<std::string_view, 3> C_EXTRAS = {"binaural beats", "loop lab", "stereo field"};
constexpr std::string_view SLEEP_FADE = "sleep fade + crossfade";

// Position and deck extra of generation D go together by (num - 131) mod 4.
struct PosExtra {
    std::string_view pos, extra;
};
// Edition 131 takes the first pair, 134 the last, and 135 starts again with the first.
constexpr std::array<PosExtra, 4> D_POS_EXTRA = {
    {{"right", "binaural beats"}, {"bottom", "loop lab"}, {"left", "stereo field"}, {"top", SLEEP_FADE}}};

// One row of the generation C cycle of ten.
struct CRow {
    std::string_view eq;
    int bands;
    std::string_view module, workflow;
};
// Row i % 10 serves edition 81 + i. Against the 25 shapes the pairing repeats after 50 editions,
// the length of generation C, so no shape meets the same row twice. The module strings have to
// match the comparisons in module_body letter for letter.
constexpr std::array<CRow, 10> C_ROWS = {{
    {"vertical-slider", 5, "pads", "crate-digging queue"},
    {"rotary-knob", 3, "Tempo gauge", "focus session"},
    {"horizontal-fader", 7, "Channel mixer", "loop lab"},
    {"vertical-slider", 15, "Jog wheel", "side A / side B tape"},
    {"tone presets", 3, "Lyrics", "chapter jump"},
    {"rotary-knob", 5, "Chapters", "mood queue"},
    {"vertical-slider", 3, "Crossfader", "radio presets"},
    {"parametric", 3, "Session timer", "request line"},
    {"horizontal-fader", 5, "Tuning dial", "party vote queue"},
    {"vertical-slider", 7, "Readout", "setlist builder"},
}};

// The generation D table, one row per edition from 131; position and deck extra follow from D_POS_EXTRA.
struct DRow {
    std::string_view shape, eq;
    int bands;
    std::string_view module, workflow;
};
// The row's place decides its edition: row 0 is 131 and row 19 is 150. Shapes and modules must not
// repeat within the table, and workflows must also differ from those in C_ROWS, or records built
// from it would be reported by layout_errors.
constexpr std::array<DRow, 20> D_ROWS = {{
    {"cathedral-console", "vertical-slider", 4, "Metronome", "dawn patrol playlist"},
    {"suitcase-player", "rotary-knob", 4, "Chromatic tuner", "archive restoration"},
    {"lighthouse-beacon", "horizontal-fader", 3, "Waveform editor", "live-stream rundown"},
    {"submarine-porthole", "drawbar", 9, "Stem faders", "dance-class counts"},
    {"observatory-dome", "parametric", 5, "Chord chart", "road-trip legs"},
    {"telegraph-desk", "vertical-slider", 6, "Key wheel", "study sprint cycles"},
    {"carousel-canopy", "rotary-knob", 7, "BPM tap", "market-day busking"},
    {"pagoda-stack", "horizontal-fader", 9, "Spectrogram", "ceremony processional"},
    {"igloo-dome", "stepped-switch", 5, "Reverb map", "afterparty wind-down"},
    {"greenhouse-arch", "vertical-slider", 9, "Radio scanner", "training montage"},
    {"clocktower", "arc-fader", 7, "Karaoke scroll", "garden party rotation"},
    {"windmill", "tone presets", 5, "Drum machine · 32 steps", "night-market stroll"},
    {"hot-air-balloon", "vertical-slider", 10, "Arpeggiator", "ferry crossing set"},
    {"pirate-ship", "horizontal-fader", 12, "Vocoder", "campfire circle"},
    {"rocket-capsule", "rotary-knob", 9, "Looper pedal", "gallery opening"},
    {"typewriter-desk", "vertical-slider", 12, "Tape echo", "parade route"},
    {"loom-frame", "parametric", 4, "Bitcrusher", "harbor sunset set"},
    {"ferris-wheel", "drawbar", 5, "Sidechain meter", "mountain lodge evening"},
    {"aquarium-tank", "stepped-switch", 7, "Harmony stack", "rehearsal-room run-through"},
    {"stadium-bowl", "horizontal-fader", 15, "Confetti cannon", "finale encore ladder"},
}};

// Whether some generation D row holds v in the given column.
bool in_d(std::string_view DRow::*column, std::string_view v) {
    // The member pointer selects the text column to search, so &DRow::shape and &DRow::module
    // share this one loop. The int column bands cannot be passed.
    return std::any_of(D_ROWS.begin(), D_ROWS.end(), [&](const DRow &d) { return d.*column == v; });
}

// EQ kinds with the band counts each one occurs with, and whether generation C uses it.
struct EqKind {
    std::string_view name;
    std::vector<int> bands;
    bool in_c;
};
// Built on the first call and kept until the program ends, which is why find_eq can hand out
// pointers into it. A new kind needs an entry here and a branch in eq_section; a band count listed
// here also needs a set in band_set.
const std::vector<EqKind> &eq_kinds() {
    static const std::vector<EqKind> kinds = {
        {"vertical-slider", {3, 4, 5, 6, 7, 9, 10, 12, 15}, true},
        {"rotary-knob", {3, 4, 5, 7, 9}, true},
        {"horizontal-fader", {3, 5, 7, 9, 12, 15}, true},
        {"parametric", {3, 4, 5}, true},
        {"tone presets", {3, 5}, true},
        {"drawbar", {5, 9}, false},
        {"stepped-switch", {5, 7}, false},
        {"arc-fader", {7}, false},
    };
    return kinds;
}
// Exact, case-sensitive match on the name. The result is null for an unknown kind, so callers test
// it before they read bands or in_c.
const EqKind *find_eq(std::string_view name) {
    for (const auto &k : eq_kinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

// Band counts that only generation D uses.
constexpr std::array<int, 5> D_ONLY_BANDS = {4, 6, 9, 10, 12};

// Band sets by band count, low to high, in Hz.
const std::vector<int> &band_set(int bands) {
    // Each key equals the length of its list. The arc-fader branch of eq_section relies on that,
    // as it counts to the number of bands and indexes the list. A count without an entry yields
    // the empty list, which eq_section turns into an error.
    static const std::map<int, std::vector<int>> sets = {
        {3, {100, 1000, 8000}},
        {4, {80, 400, 2000, 10000}},
        {5, {60, 250, 1000, 4000, 12000}},
        {6, {50, 150, 400, 1000, 3000, 10000}},
        {7, {40, 120, 400, 1000, 3000, 8000, 16000}},
        {9, {30, 60, 120, 250, 500, 1000, 2000, 4000, 12000}},
        {10, {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000}},
        {12, {25, 40, 63, 100, 160, 250, 400, 630, 1000, 1600, 4000, 16000}},
        {15, {25, 40, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 16000}},
    };
    static const std::vector<int> none;
    auto it = sets.find(bands);
    return it == sets.end() ? none : it->second;
}

// The 3-band parametric EQ starts at 120 Hz.
const std::vector<int> PARAMETRIC_3 = {120, 1000, 8000};

// Each name serves both as the button text and as its data-preset value, so renaming one changes
// the attribute as well.
constexpr std::array<std::string_view, 6> PRESETS = {"Flat", "Bass+", "Vocal", "Club", "Night", "Bright"};
// Low to high, in step with the 3-band set: Bass goes with 100 Hz, Mid with 1000 Hz and Treble
// with 8000 Hz.
constexpr std::array<std::string_view, 3> TONE_LABELS = {"Bass", "Mid", "Treble"};

template <size_t N> bool contains(const std::array<std::string_view, N> &list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Pads to three digits, so 81 becomes "edition 081". The exceptions that name an edition and the
// lines of layout_errors start with this text.
std::string ed(int num) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", num);
    return "edition " + std::string(buf);
}

// Throws in the same form that layout_errors prints, for example "edition 081: layout.eq: ...".
// Being marked as not returning, it can end functions such as module_body and eq_title without a
// return value after it.
[[noreturn]] void fail(const Record &r, std::string_view field, const std::string &what) {
    throw std::invalid_argument(ed(r.num) + ": layout." + std::string(field) + ": " + what);
}

// Below 1000 the number itself, from 1000 up the whole thousands and "k".
std::string band_label(int f) {
    // Integer division drops the rest: 6300 is shown as "6k". The label is for display, while the
    // data-freq attribute of the control carries the exact frequency.
    return f < 1000 ? std::to_string(f) : std::to_string(f / 1000) + "k";
}

// Gain runs from -12 to 12 and starts at 0, the middle. The class and the data-freq attribute are
// the same as in stepped_control, so either control can be found the same way in the page.
std::string range_control(int f) {
    return "<input class=\"eqin\" type=\"range\" min=\"-12\" max=\"12\" value=\"0\" data-freq=\"" +
           std::to_string(f) + "\">";
}

// The same span as range_control in five steps of 6. The 0 option is marked as selected because a
// select element would otherwise start on its first option, -12.
std::string stepped_control(int f) {
    return "<select class=\"eqin\" data-freq=\"" + std::to_string(f) +
           "\"><option>-12</option><option>-6</option><option selected>0</option><option>6</option>"
           "<option>12</option></select>";
}

// With tone_labels set, freqs may hold at most three entries, since TONE_LABELS is indexed by the
// same k. The tone presets branch of eq_section keeps to this by passing n == 3.
std::string knob_row(const std::vector<int> &freqs, bool tone_labels) {
    std::string s = "<div class=\"knobrow\">";
    for (size_t k = 0; k < freqs.size(); ++k) {
        std::string label = tone_labels ? std::string(TONE_LABELS[k]) : band_label(freqs[k]);
        s += "<label class=\"knob\">" + range_control(freqs[k]) + "<span>" + label + "</span></label>";
    }
    return s + "</div>";
}

// Escapes the name, so keywords from a record can be passed as they are. The value should lie
// between min and max, as a browser moves a value outside the range to the nearest end.
std::string slider(std::string_view name, int value, int min = 0, int max = 100) {
    return "<label>" + html_escape(name) + " <input type=\"range\" min=\"" + std::to_string(min) + "\" max=\"" +
           std::to_string(max) + "\" value=\"" + std::to_string(value) + "\"></label>";
}

struct Slider {
    std::string_view name;
    int value;
};
// For fixed names and start values on the default scale of 0 to 100. A control with another scale
// calls slider directly, as the bit depth of the Bitcrusher does with 2 to 16.
std::string slider_list(std::initializer_list<Slider> sliders) {
    std::string s = "<div class=\"mixer\">";
    for (const auto &sl : sliders)
        s += slider(sl.name, sl.value);
    return s + "</div>";
}

// Escapes the texts itself; callers pass them raw, or "&" would be escaped twice.
std::string pad_grid(const std::vector<std::string> &texts) {
    std::string s = "<div class=\"pads\">";
    for (const auto &t : texts)
        s += "<button class=\"pad\">" + html_escape(t) + "</button>";
    return s + "</div>";
}

// Unlike pad_grid this puts the names into the markup unescaped. That fits the fixed words passed
// by module_body; text from a record would need html_escape first.
std::string plain_chips(std::initializer_list<std::string_view> names) {
    std::string s = "<div class=\"chips\">";
    for (auto n : names)
        s += "<button class=\"chip\">" + std::string(n) + "</button>";
    return s + "</div>";
}

// Returns the record's own list after checking its length, so callers can index up to need - 1.
// The texts are still unescaped. The message names the keywords field, which is not part of the
// layout, and therefore does not go through fail.
const std::vector<std::string> &keywords(const Record &r, size_t need) {
    if (r.keywords.size() < need)
        throw std::invalid_argument(ed(r.num) + ": keywords: " + std::to_string(r.keywords.size()) +
                                    " given, the " + "module needs " + std::to_string(need));
    return r.keywords;
}

// The result is already escaped and can be joined to markup directly. The check comes first
// because playlist[0] on an empty list is undefined.
std::string first_entry(const Record &r) {
    if (r.playlist.empty())
        throw std::invalid_argument(ed(r.num) + ": playlist: empty, the module shows entry 1");
    return html_escape(display_text(r.playlist[0]));
}

// Takes the first eight keywords and ignores the others. Fewer than eight is an error, and no
// shorter grid is drawn. Both "pads" and "Confetti cannon" use it.
std::string keyword_pads(const Record &r) {
    const auto &kw = keywords(r, 8);
    return pad_grid(std::vector<std::string>(kw.begin(), kw.begin() + 8));
}

// Minutes and two-digit seconds.
std::string clock(int seconds) {
    // Minutes are not carried into hours: 181 gives "3:01" and 3600 gives "60:00".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// Builds the inside of a module widget by comparing the module name with each known kind in turn;
// module_widget adds the heading. Kinds that show record data also depend on enough keywords or a
// playlist entry and throw if these are missing. Names that match nothing reach fail at the end.
std::string module_body(const Record &r) {
    const std::string &m = r.layout.module;
    // generation C
    if (m == "pads")
        return keyword_pads(r);
    if (m == "Tempo gauge")
        return "<div class=\"gauge\"><span id=\"rpm\">124</span><small>BPM</small></div>";
    if (m == "Channel mixer") {
        const auto &kw = keywords(r, 4);
        return "<div class=\"mixer\">" + slider(kw[0], 40) + slider(kw[1], 48) + slider(kw[2], 56) +
               slider(kw[3], 64) + "</div>";
    }
    if (m == "Jog wheel")
        return "<div class=\"jog\" id=\"jog\">◉</div><p class=\"mut\">Drag-free scratch wheel — click to nudge "
               "tempo</p>";
    if (m == "Lyrics")
        return "<div class=\"lyrics\">♪ " + first_entry(r) +
               " ♪<br>Sing it like you mean it,<br>every layout unique.</div>";
    if (m == "Chapters") {
        // The chapter starts are multiples of 181 seconds, so the five lines read 0:00, 3:01,
        // 6:02, 9:03 and 12:04.
        const auto &kw = keywords(r, 5);
        constexpr int CHAPTER_SECONDS = 181;
        std::string s = "<ol class=\"chapters\">";
        for (int k = 0; k < 5; ++k)
            s += "<li>" + html_escape(kw[k]) + " <span>" + clock(k * CHAPTER_SECONDS) + "</span></li>";
        return s + "</ol>";
    }
    if (m == "Crossfader")
        return "<div class=\"row\"><b>A</b><input id=\"xf\" type=\"range\" min=\"0\" max=\"100\" value=\"50\" "
               "style=\"flex:1\"><b>B</b></div><p class=\"mut\">Deck A ↔ Deck B equal-power blend</p>";
    if (m == "Session timer")
        return "<div class=\"bigtimer\" id=\"timer\">25:00</div><div class=\"transport\"><button class=\"btn\" "
               "id=\"timerBtn\">Start timer</button></div>";
    if (m == "Tuning dial")
        return "<div class=\"dial\"><span>88</span><span>92</span><span>98</span><span>104</span><span>108 "
               "FM</span><i></i></div>";
    // The EQ text comes from eq_title, the same source as the heading of the EQ section, so the
    // two agree. An unknown EQ kind therefore throws here as well.
    if (m == "Readout")
        return "<div class=\"readout\"><b>" + r.emoji + " " + html_escape(display_title(r)) + "</b><br>" +
               html_escape(r.tagline) + "<br><span class=\"mut\">Layout: " + html_escape(r.layout.shape) +
               " · transport " + html_escape(r.layout.pos) + " · " + html_escape(eq_title(r)) + "</span></div>";
    // generation D
    if (m == "Metronome")
        return "<div class=\"metro\"><i></i></div><div class=\"gauge\">96<small>BPM · 4/4</small></div>";
    if (m == "Chromatic tuner")
        return "<div class=\"tuner\"><span>-50</span><b>A4 · 440 Hz</b><span>+50</span><i></i></div>";
    if (m == "Waveform editor") {
        // The remainder is taken before the base is added: k = 0, 1, 2, 3 give 18, 55, 22 and 59
        // px. Because 37 and 70 share no factor, the 28 bars all differ in height, and they stay
        // between 18 and 87 px. The pattern is the same for all records.
        constexpr int BARS = 28, BASE_PX = 18, STEP = 37, SPAN = 70;
        std::string s = "<div class=\"wave\">";
        for (int k = 0; k < BARS; ++k)
            s += "<i style=\"height:" + std::to_string(BASE_PX + STEP * k % SPAN) + "px\"></i>";
        return s + "</div><p class=\"mut\">Trim, fade and loop points on the demo track</p>";
    }
    if (m == "Stem faders")
        return slider_list({{"Vocals", 70}, {"Drums", 61}, {"Bass", 52}, {"Keys", 43}});
    if (m == "Chord chart")
        return pad_grid({"I", "V", "vi", "IV", "ii", "V7", "I", "Tag"});
    if (m == "Key wheel")
        return "<div class=\"keywheel\">C<small>relative Am</small></div>";
    if (m == "BPM tap")
        return "<div class=\"transport\"><button class=\"btn\" id=\"tapBtn\">TAP</button></div><div "
               "class=\"gauge\"><span id=\"tapBpm\">124</span><small>BPM</small></div>";
    if (m == "Spectrogram")
        return "<div class=\"spectro\"></div><p class=\"mut\">20 Hz – 16 kHz, log scale</p>";
    if (m == "Reverb map")
        return "<div class=\"room\"><i></i></div>" + slider_list({{"Room size", 55}, {"Damping", 40}});
    if (m == "Radio scanner")
        return "<div class=\"readout\"><b>98.10 FM</b><br><span class=\"mut\">Scanning… preset bank "
               "B</span></div>" +
               plain_chips({"Scan", "Hold", "Bank"});
    if (m == "Karaoke scroll")
        return "<div class=\"lyrics\">♪ " + first_entry(r) +
               " ♪<br><b>Sing it like you mean it,</b><br>every layout unique.</div>";
    if (m == "Drum machine · 32 steps") {
        // Steps 0, 4, 8 and so on to 28 are lit, eight of the 32, one per beat.
        constexpr int STEPS = 32, BEAT = 4;
        std::string s = "<div class=\"steps\">";
        for (int k = 0; k < STEPS; ++k)
            s += k % BEAT == 0 ? "<i class=\"on\"></i>" : "<i class=\"\"></i>";
        return s + "</div>";
    }
    if (m == "Arpeggiator")
        return plain_chips({"Up", "Down", "Up-Down", "Random"}) + slider_list({{"Rate", 60}, {"Gate", 45}});
    if (m == "Vocoder")
        return slider_list({{"Carrier", 65}, {"Modulator", 50}, {"Formant", 35}});
    if (m == "Looper pedal")
        return "<div class=\"jog\">⟳</div><p class=\"mut\">4-bar loop · overdub armed</p>";
    if (m == "Tape echo")
        return slider_list({{"Delay", 38}, {"Feedback", 52}, {"Wow/flutter", 22}});
    if (m == "Bitcrusher")
        return "<div class=\"mixer\">" + slider("Bit depth", 8, 2, 16) + slider("Sample rate", 44) +
               "</div><div class=\"spectro\" style=\"height:54px\"></div>";
    if (m == "Sidechain meter")
        return "<div class=\"scmeter\"><i></i></div>" + slider_list({{"Threshold", 58}, {"Pump release", 46}});
    if (m == "Harmony stack")
        return slider_list({{"Tenor", 62}, {"Lead", 69}, {"Baritone", 76}, {"Bass", 83}});
    if (m == "Confetti cannon")
        return keyword_pads(r) + "<p class=\"mut\">150 players — fire the finale</p>";
    fail(r, "module", "unknown module kind \"" + m + "\"");
}

// A workflow label: 8 to 26 characters, letters, blanks, "-" and "/".
std::string workflow_fault(const std::string &w) {
    // Returns the first fault found, or an empty string for a valid label. Both limits are
    // allowed: "rehearsal-room run-through" has exactly 26 characters. The length is counted in
    // bytes, which equals characters for the plain letters permitted below.
    if (w.size() < 8 || w.size() > 26)
        return std::to_string(w.size()) + " characters, 8 to 26 allowed";
    // The loop variable is unsigned char because isalpha is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    for (unsigned char c : w)
        if (!(std::isalpha(c) || c == ' ' || c == '-' || c == '/'))
            return "character '" + std::string(1, static_cast<char>(c)) + "' not allowed";
    return "";
}

// The conversion from string_view to string has to be explicit; this keeps the assignments and
// messages below short.
std::string str(std::string_view v) {
    return std::string(v);
}

} // namespace

// Computes the layout a C edition must have from its number alone. Edition 106 has i = 25: shape 0
// "car-stereo", position (25 + 1) % 4 = 2 "left", extra 25 % 3 = 1 "loop lab" and row 5 with the
// 5-band rotary knob. Numbers outside the range get a default Layout and no error.
Layout layout_c(int num) {
    Layout l;
    if (num < FIRST_C || num > LAST_C)
        return l;
    const int i = num - FIRST_C;
    const int shapes = static_cast<int>(C_SHAPES.size());
    l.shape = str(C_SHAPES[i % shapes]);
    // Adding i / shapes moves the second round of shapes on by one more place. A shape that
    // returns 25 editions later is thus shifted by 26, or 2 modulo 4: bottom becomes left and top
    // becomes right.
    l.pos = str(POSITIONS[(i + i / shapes) % POSITIONS.size()]);
    l.extra = str(C_EXTRAS[i % C_EXTRAS.size()]);
    const CRow &row = C_ROWS[i % C_ROWS.size()];
    l.eq = str(row.eq);
    l.bands = row.bands;
    l.module = str(row.module);
    l.workflow = str(row.workflow);
    return l;
}

// Reads the edition's row and adds position and extra from the cycle of four. Edition 140 has j =
// 9: shape "greenhouse-arch", and 9 % 4 = 1 gives "bottom" with "loop lab". As in layout_c, a
// number outside the range gives a default Layout.
Layout layout_d(int num) {
    Layout l;
    if (num < FIRST_D || num > LAST_D)
        return l;
    const int j = num - FIRST_D;
    const DRow &row = D_ROWS[j];
    const PosExtra &pe = D_POS_EXTRA[j % D_POS_EXTRA.size()];
    l.shape = str(row.shape);
    l.pos = str(pe.pos);
    l.extra = str(pe.extra);
    l.eq = str(row.eq);
    l.bands = row.bands;
    l.module = str(row.module);
    l.workflow = str(row.workflow);
    return l;
}

// Three kinds have wording of their own; the others that eq_kinds lists share one pattern, such as
// "5-band vertical-slider EQ". The number of bands is put in unchecked, and the text is not
// escaped yet.
std::string eq_title(const Record &r) {
    const std::string n = std::to_string(r.layout.bands);
    const std::string &kind = r.layout.eq;
    if (kind == "parametric")
        return n + "-band parametric EQ (freq / gain / Q)";
    if (kind == "tone presets")
        return "Tone presets + " + n + "-band knobs";
    if (kind == "drawbar")
        return n + "-drawbar organ EQ";
    if (find_eq(kind))
        return n + "-band " + kind + " EQ";
    fail(r, "eq", "unknown EQ kind \"" + kind + "\"");
}

std::string eq_section(const Record &r) {
    const std::string &kind = r.layout.eq;
    const int n = r.layout.bands;
    // Tested before any markup is built, since the final else branch below takes whatever is left
    // as an arc-fader. A kind added to eq_kinds without its own branch would end up there too.
    if (!find_eq(kind))
        fail(r, "eq", "unknown EQ kind \"" + kind + "\"");
    // Both choices are long-lived vectors, so the reference stays valid and nothing is copied.
    // What gets checked next is whether a set of n bands exists, not whether this kind occurs with
    // n bands; for generation D the latter is left to layout_errors.
    const std::vector<int> &freqs = kind == "parametric" && n == 3 ? PARAMETRIC_3 : band_set(n);
    if (freqs.empty())
        fail(r, "bands", "no band set of " + std::to_string(n) + " bands");

    std::string s = "<section class=\"panel\" id=\"sec-eq\"><h2>" + html_escape(eq_title(r)) + "</h2>";
    if (kind == "vertical-slider") {
        // One grid column per band, which keeps all sliders in a single row for any n.
        s += "<div class=\"eqv\" style=\"grid-template-columns:repeat(" + std::to_string(n) + ",1fr)\">";
        for (int f : freqs)
            s += "<label>" + range_control(f) + band_label(f) + "</label>";
        s += "</div>";
    } else if (kind == "rotary-knob") {
        s += knob_row(freqs, false);
    } else if (kind == "horizontal-fader") {
        s += "<div class=\"eqh\">";
        for (int f : freqs)
            s += "<label><span>" + band_label(f) + "</span>" + range_control(f) + "</label>";
        s += "</div>";
    } else if (kind == "parametric") {
        s += "<div class=\"para\">";
        for (size_t k = 0; k < freqs.size(); ++k) {
            // The frequency slider starts at the band's own value. The sets of 3, 4 and 5 bands
            // used with this kind lie within its limits of 40 and 16000, so the start value is not
            // clipped.
            const std::string f = std::to_string(freqs[k]);
            s += "<div class=\"paraband\"><b>Band " + std::to_string(k + 1) +
                 "</b><label>Freq <input type=\"range\" min=\"40\" max=\"16000\" value=\"" + f +
                 "\" class=\"pfreq\"></label><label>Gain " + range_control(freqs[k]) +
                 "</label><label>Q <input type=\"range\" min=\"1\" max=\"10\" value=\"4\"></label></div>";
        }
        s += "</div>";
    } else if (kind == "tone presets") {
        s += "<div class=\"chips\">";
        for (auto p : PRESETS)
            s += "<button class=\"chip\" data-preset=\"" + html_escape(p) + "\">" + html_escape(p) + "</button>";
        // Three knobs read Bass, Mid and Treble; with five bands the knobs show their frequencies,
        // because there are just three tone names.
        s += "</div>" + knob_row(freqs, n == 3);
    } else if (kind == "drawbar") {
        s += "<div class=\"drawbars\">";
        for (int f : freqs)
            s += "<label>" + range_control(f) + band_label(f) + "</label>";
        s += "</div><p class=\"mut\">Organ drawbars — pull down to boost</p>";
    } else if (kind == "stepped-switch") {
        s += "<div class=\"stepped\">";
        for (int f : freqs)
            s += "<label>" + band_label(f) + stepped_control(f) + "</label>";
        s += "</div>";
    } else { // arc-fader: the bands fan out 12 degrees apart about the middle one
        constexpr int ARC_STEP_DEG = 12;
        s += "<div class=\"arc\">";
        for (int k = 0; k < n; ++k) {
            // Counting in half steps before dividing keeps the result whole for even n as well.
            // With n = 7 the angles run -36, -24, -12, 0, 12, 24, 36; n = 4 would give -18, -6, 6,
            // 18.
            const int deg = (2 * k - (n - 1)) * ARC_STEP_DEG / 2;
            s += "<label style=\"transform:rotate(" + std::to_string(deg) + "deg)\">" + range_control(freqs[k]) +
                 band_label(freqs[k]) + "</label>";
        }
        s += "</div>";
    }
    return s + "</section>";
}

// Picks fixed markup by the name of the extra, with its own heading included. The names have to
// equal those in C_EXTRAS and D_POS_EXTRA; an unknown one throws with the edition number.
std::string deck_extra(const Record &r) {
    const std::string &x = r.layout.extra;
    if (x == "binaural beats")
        return "<h2>Binaural beats</h2><div class=\"row\"><label>Carrier <input id=\"carrier\" type=\"range\" "
               "min=\"60\" max=\"500\" value=\"200\"></label><label>Beat <input id=\"beat\" type=\"range\" "
               "min=\"1\" "
               "max=\"40\" value=\"10\"></label><button class=\"btn\" id=\"binBtn\">Start binaural</button></div>";
    if (x == "loop lab")
        return "<h2>Loop lab</h2><div class=\"row\"><button class=\"btn\" id=\"loopBtn\">Loop A–B</button>"
               "<label>Echo <input id=\"echo\" type=\"range\" min=\"0\" max=\"100\" value=\"20\"></label></div>";
    if (x == "stereo field")
        return "<h2>Stereo field</h2><div class=\"row\"><label>Pan <input id=\"pan\" type=\"range\" min=\"-50\" "
               "max=\"50\" value=\"0\"></label><label>Width <input type=\"range\" min=\"0\" max=\"100\" "
               "value=\"60\"></label></div>";
    if (x == SLEEP_FADE)
        return "<h2>Sleep fade + crossfade</h2><div class=\"row\"><label>Fade out <input type=\"range\" min=\"0\" "
               "max=\"60\" value=\"15\" class=\"fx\"><span class=\"val\">15%</span></label><label>Crossfade "
               "<input type=\"range\" min=\"0\" max=\"12\" value=\"4\" class=\"fx\"><span "
               "class=\"val\">4%</span></label></div>";
    fail(r, "extra", "unknown deck extra \"" + x + "\"");
}

std::string module_widget(const Record &r) {
    // "pads" is an internal kind name, so the heading uses the edition's title in its place; the
    // other kinds serve as their own heading. The title is escaped below, whereas module_body
    // returns finished markup that must not be escaped again.
    const std::string title = r.layout.module == "pads" ? display_title(r) + " pads" : r.layout.module;
    std::string body = module_body(r);
    return "<h2>" + html_escape(title) + "</h2>" + body;
}

// Builds the CSS grid for the page: two columns and four rows that place art, eq, mod, deck and
// list. It gets the bare position and no record, so its error cannot name the edition.
std::string pos_rule(const std::string &pos) {
    std::string areas, columns;
    if (pos == "bottom") {
        // Repeating a name stretches that area over several cells. The cells of one name must form
        // a rectangle, or CSS drops the whole template; here art covers two rows and deck and list
        // cover both columns.
        areas = "\"art eq\" \"art mod\" \"deck deck\" \"list list\"";
        columns = "1.2fr 1fr";
    } else if (pos == "top") {
        areas = "\"deck deck\" \"art eq\" \"art mod\" \"list list\"";
        columns = "1.2fr 1fr";
    } else if (pos == "left") {
        // With the deck at a side, deck and list share the narrow column and art, eq and mod the
        // wide one. The "right" case is the mirror image, so its column widths are swapped too.
        areas = "\"deck art\" \"deck eq\" \"list mod\" \"list mod\"";
        columns = "0.85fr 1.4fr";
    } else if (pos == "right") {
        areas = "\"art deck\" \"eq deck\" \"mod list\" \"mod list\"";
        columns = "1.4fr 0.85fr";
    } else {
        throw std::invalid_argument("layout.pos: unknown transport position \"" + pos + "\"");
    }
    return "main{display:grid;grid-template-areas:" + areas + ";grid-template-columns:" + columns +
           ";gap:16px;padding:20px 28px;max-width:1380px;margin:auto}";
}

std::string shape_comment(const std::string &shape) {
    // The shape names in the tables consist of letters and hyphens, so none of them can close the
    // CSS comment early.
    return "/* ---- shape: " + shape + " ---- */";
}

// Checks the layouts of all records and gathers the faults, one line each, where the builders
// above throw at the first. An empty result means nothing was found. Records with numbers outside
// 81 to 150 are passed over without a message.
std::string layout_errors(const std::vector<Record> &records) {
    std::string out;
    auto err = [&](int num, std::string_view field, const std::string &what) {
        out += ed(num) + ": layout." + std::string(field) + ": " + what + "\n";
    };
    std::map<std::string, std::vector<int>> d_shapes, d_modules, d_workflows;
    std::set<std::string> c_workflows;
    for (const auto &row : C_ROWS)
        c_workflows.insert(str(row.workflow));

    for (const Record &r : records) {
        const int num = r.num;
        const Layout &l = r.layout;
        if (num >= FIRST_C && num <= LAST_C) {
            // C editions follow a pure rule, so the record is compared field by field with what
            // layout_c computes.
            const Layout want = layout_c(num);
            auto same = [&](std::string_view field, const std::string &got, const std::string &exp) {
                if (got != exp)
                    err(num, field, "\"" + got + "\", the cycle gives \"" + exp + "\"");
            };
            same("shape", l.shape, want.shape);
            same("pos", l.pos, want.pos);
            same("extra", l.extra, want.extra);
            same("eq", l.eq, want.eq);
            if (l.bands != want.bands)
                err(num, "bands", std::to_string(l.bands) + ", the cycle gives " + std::to_string(want.bands));
            same("module", l.module, want.module);
            same("workflow", l.workflow, want.workflow);
            // These tests against the generation D tables do not depend on the cycle. They also
            // catch a D value entered in the C tables themselves, which the comparison above would
            // accept because record and cycle then agree.
            if (in_d(&DRow::shape, l.shape))
                err(num, "shape", "\"" + l.shape + "\" is a generation D shape");
            if (l.extra == SLEEP_FADE)
                err(num, "extra", "\"" + l.extra + "\" is a generation D deck extra");
            if (in_d(&DRow::module, l.module))
                err(num, "module", "\"" + l.module + "\" is a generation D module kind");
            // An unknown kind gives null and is skipped here; the comparison with the cycle has
            // reported it already.
            if (const EqKind *k = find_eq(l.eq); k && !k->in_c)
                err(num, "eq", "\"" + l.eq + "\" is a generation D EQ kind");
            if (std::find(D_ONLY_BANDS.begin(), D_ONLY_BANDS.end(), l.bands) != D_ONLY_BANDS.end())
                err(num, "bands", std::to_string(l.bands) + " bands occur only in generation D");
        } else if (num >= FIRST_D && num <= LAST_D) {
            const int j = num - FIRST_D;
            // A shape gets one message at most: either it is foreign to generation D, or it
            // belongs to another edition's row.
            if (!in_d(&DRow::shape, l.shape))
                err(num, "shape", "\"" + l.shape + "\" is not a generation D shape");
            else if (l.shape != D_ROWS[j].shape)
                err(num, "shape",
                    "\"" + l.shape + "\", edition " + std::to_string(num) + " has \"" + str(D_ROWS[j].shape) +
                        "\"");
            // Noted even when the shape is wrong, so that a repeated wrong name is reported as a
            // duplicate too.
            d_shapes[l.shape].push_back(num);
            const PosExtra &pe = D_POS_EXTRA[j % D_POS_EXTRA.size()];
            if (l.pos != pe.pos)
                err(num, "pos",
                    "\"" + l.pos + "\", the edition's place in the cycle of four gives \"" + str(pe.pos) + "\"");
            if (l.extra != pe.extra)
                err(num, "extra",
                    "\"" + l.extra + "\" does not go with transport " + l.pos + " (\"" + str(pe.extra) +
                        "\" does)");
            const EqKind *k = find_eq(l.eq);
            // The null test has to come first, as the next condition reads k->bands. An EQ kind
            // and band count need to go together according to eq_kinds, but they are not compared
            // with the edition's own row.
            if (!k)
                err(num, "eq", "unknown EQ kind \"" + l.eq + "\"");
            else if (std::find(k->bands.begin(), k->bands.end(), l.bands) == k->bands.end())
                err(num, "bands", std::to_string(l.bands) + " bands do not occur with " + l.eq);
            // Membership is enough here, so two D editions may exchange modules without an error.
            // Together with the duplicate check below, no kind can be used twice.
            if (!in_d(&DRow::module, l.module))
                err(num, "module", "\"" + l.module + "\" is not a generation D module kind");
            d_modules[l.module].push_back(num);
            // The workflow text is likewise not compared with D_ROWS: any well-formed label passes
            // if neither generation C nor another D edition has it.
            if (std::string f = workflow_fault(l.workflow); !f.empty())
                err(num, "workflow", "\"" + l.workflow + "\": " + f);
            if (c_workflows.count(l.workflow))
                err(num, "workflow", "\"" + l.workflow + "\" is a generation C workflow label");
            d_workflows[l.workflow].push_back(num);
        }
    }
    // each D shape, module kind and workflow label belongs to one edition
    auto once = [&](const std::map<std::string, std::vector<int>> &seen, std::string_view field) {
        // The first edition noted for a value counts as its owner, in the order of the records. If
        // 131, 140 and 145 come in that order with one shape, there are two messages, for 140 and
        // 145, both naming 131.
        for (const auto &[value, nums] : seen)
            for (size_t k = 1; k < nums.size(); ++k)
                err(nums[k], field, "\"" + value + "\" is taken by " + ed(nums[0]) + " already");
    };
    // Has to run after the loop over the records, when the maps are complete. These messages
    // therefore come last in the output, sorted by value within each field.
    once(d_shapes, "shape");
    once(d_modules, "module");
    once(d_workflows, "workflow");
    return out;
}
