// Unit test of the generation C/D widgets and layout fields: widgets_test <group>, groups below in GROUPS.
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "record.h"

namespace {

// Counts failed checks across the one group a process runs. main turns it into the verdict and the
// exit status, so a check that does not raise it cannot fail the test.
int failures = 0;

// Records a failure and returns instead of aborting, so a single run lists every broken
// expectation of the group. The text in what is built by the caller even when the check passes, so
// it must be valid in both cases.
void check(bool ok, const std::string &what) {
    if (!ok) {
        ++failures;
        std::printf("FAIL %s\n", what.c_str());
    }
}

// Prints both strings on lines of their own, with the labels padded to one width, so two long HTML
// fragments can be compared column by column. Numbers go through std::to_string first when a
// caller wants both values shown.
void check_eq(const std::string &got, const std::string &want, const std::string &what) {
    if (got != want) {
        ++failures;
        std::printf("FAIL %s\n  got:  %s\n  want: %s\n", what.c_str(), got.c_str(), want.c_str());
    }
}

// All captures of group 1 of `re` in `s`, joined by blanks.
std::string all(const std::string &s, const std::string &re) {
    std::string out;
    // The regex needs a name of its own: sregex_iterator keeps a pointer to it and iterators into
    // s, so both must outlive the loop.
    std::regex r(re);
    // A default-constructed iterator marks the end. The blank goes in front of each capture but
    // the first, so "100", "1000" and "8000" give "100 1000 8000" with nothing trailing, and no
    // match gives an empty string.
    for (auto it = std::sregex_iterator(s.begin(), s.end(), r); it != std::sregex_iterator(); ++it)
        out += (out.empty() ? "" : " ") + (*it)[1].str();
    return out;
}

int count(const std::string &s, const std::string &needle) {
    int n = 0;
    // Restarts one character after the last hit, so overlapping occurrences would count too. The
    // needles used here cannot overlap themselves, which makes the result a plain number of
    // elements.
    for (size_t p = s.find(needle); p != std::string::npos; p = s.find(needle, p + 1))
        ++n;
    return n;
}

// Fills in just the edition number and the two EQ fields; the rest of the record keeps its
// defaults. The number 140 matters to the refusal tests, whose expected messages begin with
// "edition 140: ".
Record with_eq(const std::string &kind, int bands) {
    Record r;
    r.num = 140;
    r.layout.eq = kind;
    r.layout.bands = bands;
    return r;
}

// Stops right after the opening quote of data-freq, so a caller appends the frequency and the
// closing quote. The ~ delimiter of the raw strings in these tests is needed because markup such
// as rotate(0deg)" and patterns such as (\d+)" contain the sequence that would end an undelimited
// raw string.
const char *RANGE = R"~(<input class="eqin" type="range" min="-12" max="12" value="0" data-freq=")~";

// ---------------------------------------------------------------------------------------------------------------
// Layout cycles of generation C.

const char *C_SHAPES[25] = {
    "car-stereo",     "boombox",           "turntable",       "cassette-deck", "jukebox",
    "handheld",       "rack-unit",         "dashboard",       "tower",         "orb",
    "radio-cabinet",  "dj-controller",     "studio-console",  "phone",         "arcade-cabinet",
    "guitar-amp",     "spaceship-console", "vending-machine", "train-window",  "gramophone",
    "synth-keyboard", "mixer-strip",       "pedalboard",      "smart-speaker", "wall-jukebox"};

// One expected layout in plain C strings, keyed by edition number. The members after num follow
// the order in which test_cycles hands them to Layout, and the table rows are written in that same
// order.
struct Row {
    int num;
    const char *shape, *pos, *extra, *eq;
    int bands;
    const char *module, *workflow;
};

// The ten-row table, as editions 081-090, and the worked rows and edge cases.
const Row C_GOLDEN[] = {
    {81, "car-stereo", "bottom", "binaural beats", "vertical-slider", 5, "pads", "crate-digging queue"},
    {82, "boombox", "top", "loop lab", "rotary-knob", 3, "Tempo gauge", "focus session"},
    {83, "turntable", "left", "stereo field", "horizontal-fader", 7, "Channel mixer", "loop lab"},
    {84, "cassette-deck", "right", "binaural beats", "vertical-slider", 15, "Jog wheel", "side A / side B tape"},
    {85, "jukebox", "bottom", "loop lab", "tone presets", 3, "Lyrics", "chapter jump"},
    {86, "handheld", "top", "stereo field", "rotary-knob", 5, "Chapters", "mood queue"},
    {87, "rack-unit", "left", "binaural beats", "vertical-slider", 3, "Crossfader", "radio presets"},
    {88, "dashboard", "right", "loop lab", "parametric", 3, "Session timer", "request line"},
    {89, "tower", "bottom", "stereo field", "horizontal-fader", 5, "Tuning dial", "party vote queue"},
    {90, "orb", "top", "binaural beats", "vertical-slider", 7, "Readout", "setlist builder"},
    {100, "gramophone", "right", "loop lab", "vertical-slider", 7, "Readout", "setlist builder"},
    {105, "wall-jukebox", "bottom", "binaural beats", "tone presets", 3, "Lyrics", "chapter jump"},
    {106, "car-stereo", "left", "loop lab", "rotary-knob", 5, "Chapters", "mood queue"},
    {111, "handheld", "right", "binaural beats", "vertical-slider", 5, "pads", "crate-digging queue"},
    {130, "wall-jukebox", "left", "loop lab", "vertical-slider", 7, "Readout", "setlist builder"},
};

// Flattens a whole layout into one line, so a single check_eq covers all seven fields and a
// failure shows which of them differs. A field added to Layout goes unchecked by the golden rows
// until it is added here.
std::string row_text(const Layout &l) {
    return l.shape + " | " + l.pos + " | " + l.extra + " | " + l.eq + " | " + std::to_string(l.bands) + " | " +
           l.module + " | " + l.workflow;
}

// Checks layout_c twice over: first against literal rows, then by the periods of its cycles for
// all of 81-130. The periods alone would accept a table that is wrong in a consistent way, and the
// rows alone would leave most editions of 91-130 unseen.
void test_cycles() {
    for (const Row &g : C_GOLDEN) {
        // Positional initialisation: shape, pos, extra, eq, module and workflow are all text, so a
        // changed member order in Layout would still compile and put values in the wrong fields.
        Layout want{g.shape, g.pos, g.extra, g.eq, g.bands, g.module, g.workflow};
        check_eq(row_text(layout_c(g.num)), row_text(want), "layout_c(" + std::to_string(g.num) + ")");
    }
    // Turns a position into its place in the cycle bottom, top, left, right, so that steps can be
    // computed modulo 4. A name outside the cycle gives -1.
    auto pos_index = [](const std::string &p) {
        const char *order[] = {"bottom", "top", "left", "right"};
        for (int k = 0; k < 4; ++k)
            if (p == order[k])
                return k;
        return -1;
    };
    for (int n = 81; n <= 130; ++n) {
        // ten is the edition with the same place in the first ten. For n = 97 the offset is 16, 16
        // mod 10 is 6, and the comparison edition is 87.
        const Layout l = layout_c(n), ten = layout_c(81 + (n - 81) % 10);
        const std::string at = "edition " + std::to_string(n);
        check_eq(l.shape, C_SHAPES[(n - 81) % 25], at + " shape");
        // The extra has a period of three: offset 19 (edition 100) has remainder 1 and must match
        // edition 82, "loop lab". The golden rows tie the first three editions to literal values.
        check_eq(l.extra, layout_c(81 + (n - 81) % 3).extra, at + " extra repeats every three editions");
        // EQ kind, band count, module and workflow move together as one row of ten, while shape,
        // position and extra run on periods of their own. That is why only these four are joined
        // and compared with ten.
        check_eq(l.eq + std::to_string(l.bands) + l.module + l.workflow,
                 ten.eq + std::to_string(ten.bands) + ten.module + ten.workflow, at + " row repeats every ten");
        // The fourth extra belongs to generation D; layout_errors is expected to report it when it
        // turns up in edition 92.
        check(l.extra != "sleep fade + crossfade", at + " has no sleep fade");
        check((l.module == "pads") == ((n - 81) % 10 == 0), at + " pads exactly where i mod 10 = 0");
        // Edition 130 has no successor inside the cycle: layout_c(131) returns an empty shape, so
        // no step is measured from it.
        if (n < 130) {
            // the position steps by one, and by two where the shapes start over (105 -> 106)
            const int step = (pos_index(layout_c(n + 1).pos) - pos_index(l.pos) + 4) % 4;
            check(step == (n == 105 ? 2 : 1), at + " -> next position step " + std::to_string(step));
        }
        // Edition 105 is the last whose partner 25 later is still in range, at 130.
        if (n <= 105) {
            const Layout twin = layout_c(n + 25);
            check_eq(twin.shape, l.shape, at + " and +25 share the shape");
            // The 25 shapes are used twice, and the extra step at 105 is what separates the
            // positions of the two uses. 25 steps plus one are 26, which is 2 modulo 4, so 81 is
            // bottom and 106 is left. Without it the pair would sit only one step apart.
            const std::string pair = l.pos + "/" + twin.pos;
            check(pair == "bottom/left" || pair == "left/bottom" || pair == "top/right" || pair == "right/top",
                  at + " and +25 positions two steps apart: " + pair);
        }
    }
    // Probes both neighbours of the range. Outside it layout_c signals "no layout" by an empty
    // shape and does not throw.
    check(layout_c(80).shape.empty() && layout_c(131).shape.empty(), "no cycle outside 081-130");
}

// ---------------------------------------------------------------------------------------------------------------
// Equalizer kinds.

void test_eq_titles() {
    // Most kinds read "N-band kind EQ". The exceptions are the reason for a full list: parametric
    // adds its three controls in brackets, tone presets put the band count after the name and drop
    // "EQ", and drawbar says "9-drawbar organ EQ" without the word band.
    const std::pair<Record, std::string> cases[] = {
        {with_eq("vertical-slider", 5), "5-band vertical-slider EQ"},
        {with_eq("rotary-knob", 3), "3-band rotary-knob EQ"},
        {with_eq("horizontal-fader", 15), "15-band horizontal-fader EQ"},
        {with_eq("parametric", 4), "4-band parametric EQ (freq / gain / Q)"},
        {with_eq("tone presets", 5), "Tone presets + 5-band knobs"},
        {with_eq("drawbar", 9), "9-drawbar organ EQ"},
        {with_eq("stepped-switch", 7), "7-band stepped-switch EQ"},
        {with_eq("arc-fader", 7), "7-band arc-fader EQ"},
    };
    for (const auto &[r, want] : cases) {
        check_eq(eq_title(r), want, "title of " + r.layout.eq);
        // The h2 must follow the section tag directly and hold the same text as eq_title, so the
        // title and the panel heading cannot drift apart. The id "sec-eq" is the same for all
        // kinds.
        check(eq_section(r).starts_with("<section class=\"panel\" id=\"sec-eq\"><h2>" + want + "</h2>"),
              "section heading of " + r.layout.eq);
    }
}

// Pins the complete markup of each kind, one band count per kind, so any change to a tag, class,
// attribute order or blank shows up. Details to keep in mind: the slider grid takes its column
// count from the bands, three-band presets label the knobs Bass, Mid and Treble instead of
// frequencies, and the stepped switch is a select with five gains and 0 selected. The seven arc
// faders turn in steps of 12 degrees around the middle one, from -36 to 36.
void test_eq_exact() {
    const std::pair<Record, std::string>
        cases
            [] =
                {
                    {with_eq("vertical-slider", 3),
                     R"~(<section class="panel" id="sec-eq"><h2>3-band vertical-slider EQ</h2><div class="eqv" style="grid-template-columns:repeat(3,1fr)"><label><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="100">100</label><label><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="1000">1k</label><label><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="8000">8k</label></div></section>)~"},
                    {with_eq("rotary-knob", 4),
                     R"~(<section class="panel" id="sec-eq"><h2>4-band rotary-knob EQ</h2><div class="knobrow"><label class="knob"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="80"><span>80</span></label><label class="knob"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="400"><span>400</span></label><label class="knob"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="2000"><span>2k</span></label><label class="knob"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="10000"><span>10k</span></label></div></section>)~"},
                    {with_eq("horizontal-fader", 3),
                     R"~(<section class="panel" id="sec-eq"><h2>3-band horizontal-fader EQ</h2><div class="eqh"><label><span>100</span><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="100"></label><label><span>1k</span><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="1000"></label><label><span>8k</span><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="8000"></label></div></section>)~"},
                    {with_eq("parametric", 3),
                     R"~(<section class="panel" id="sec-eq"><h2>3-band parametric EQ (freq / gain / Q)</h2><div class="para"><div class="paraband"><b>Band 1</b><label>Freq <input type="range" min="40" max="16000" value="120" class="pfreq"></label><label>Gain <input class="eqin" type="range" min="-12" max="12" value="0" data-freq="120"></label><label>Q <input type="range" min="1" max="10" value="4"></label></div><div class="paraband"><b>Band 2</b><label>Freq <input type="range" min="40" max="16000" value="1000" class="pfreq"></label><label>Gain <input class="eqin" type="range" min="-12" max="12" value="0" data-freq="1000"></label><label>Q <input type="range" min="1" max="10" value="4"></label></div><div class="paraband"><b>Band 3</b><label>Freq <input type="range" min="40" max="16000" value="8000" class="pfreq"></label><label>Gain <input class="eqin" type="range" min="-12" max="12" value="0" data-freq="8000"></label><label>Q <input type="range" min="1" max="10" value="4"></label></div></div></section>)~"},
                    {with_eq("tone presets", 3), R"~(<section class="panel" id="sec-eq"><h2>Tone presets + 3-band knobs</h2><div class="chips"><button class="chip" data-preset="Flat">Flat</button><button class="chip" data-preset="Bass+">Bass+</button><button class="chip" data-preset="Vocal">Vocal</button><button class="chip" data-preset="Club">Club</button><button class="chip" data-preset="Night">Night</button><button class="chip" data-preset="Bright">Bright</button></div><div class="knobrow"><label class="knob"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="100"><span>Bass</span></label><label class="knob"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="1000"><span>Mid</span></label><label class="knob"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="8000"><span>Treble</span></label></div></section>)~"},
                    {with_eq("drawbar", 5),
                     R"~(<section class="panel" id="sec-eq"><h2>5-drawbar organ EQ</h2><div class="drawbars"><label><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="60">60</label><label><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="250">250</label><label><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="1000">1k</label><label><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="4000">4k</label><label><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="12000">12k</label></div><p class="mut">Organ drawbars — pull down to boost</p></section>)~"},
                    {with_eq("stepped-switch", 5), R"~(<section class="panel" id="sec-eq"><h2>5-band stepped-switch EQ</h2><div class="stepped"><label>60<select class="eqin" data-freq="60"><option>-12</option><option>-6</option><option selected>0</option><option>6</option><option>12</option></select></label><label>250<select class="eqin" data-freq="250"><option>-12</option><option>-6</option><option selected>0</option><option>6</option><option>12</option></select></label><label>1k<select class="eqin" data-freq="1000"><option>-12</option><option>-6</option><option selected>0</option><option>6</option><option>12</option></select></label><label>4k<select class="eqin" data-freq="4000"><option>-12</option><option>-6</option><option selected>0</option><option>6</option><option>12</option></select></label><label>12k<select class="eqin" data-freq="12000"><option>-12</option><option>-6</option><option selected>0</option><option>6</option><option>12</option></select></label></div></section>)~"},
                    {with_eq("arc-fader", 7),
                     R"~(<section class="panel" id="sec-eq"><h2>7-band arc-fader EQ</h2><div class="arc"><label style="transform:rotate(-36deg)"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="40">40</label><label style="transform:rotate(-24deg)"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="120">120</label><label style="transform:rotate(-12deg)"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="400">400</label><label style="transform:rotate(0deg)"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="1000">1k</label><label style="transform:rotate(12deg)"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="3000">3k</label><label style="transform:rotate(24deg)"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="8000">8k</label><label style="transform:rotate(36deg)"><input class="eqin" type="range" min="-12" max="12" value="0" data-freq="16000">16k</label></div></section>)~"},
                };
    // The band count belongs in the message because a kind name alone would not tell which variant
    // of the markup broke.
    for (const auto &[r, want] : cases)
        check_eq(eq_section(r), want, "section of " + std::to_string(r.layout.bands) + "-band " + r.layout.eq);
}

// Every kind with every band count it occurs with: the band set in data-freq, one control per band.
void test_eq_band_sets() {
    // Frequencies depend on the number of bands and not on the kind, with one exception handled in
    // the loop below. The values are in Hz and rise from left to right, the order in which the
    // controls must appear in the markup.
    const std::map<int, std::string> sets = {
        {3, "100 1000 8000"},
        {4, "80 400 2000 10000"},
        {5, "60 250 1000 4000 12000"},
        {6, "50 150 400 1000 3000 10000"},
        {7, "40 120 400 1000 3000 8000 16000"},
        {9, "30 60 120 250 500 1000 2000 4000 12000"},
        {10, "31 62 125 250 500 1000 2000 4000 8000 16000"},
        {12, "25 40 63 100 160 250 400 630 1000 1600 4000 16000"},
        {15, "25 40 63 100 160 250 400 630 1000 1600 2500 4000 6300 10000 16000"},
    };
    // The combinations used by the layouts of both generations, plus others that eq_section has to
    // build. Each count listed here needs an entry in sets, because at() throws on a missing key
    // and nothing in this group catches it.
    const std::pair<const char *, std::vector<int>> occurring[] = {
        {"vertical-slider", {3, 4, 5, 6, 7, 9, 10, 12, 15}},
        {"rotary-knob", {3, 4, 5, 7, 9}},
        {"horizontal-fader", {3, 5, 7, 9, 12, 15}},
        {"parametric", {3, 4, 5}},
        {"tone presets", {3, 5}},
        {"drawbar", {5, 9}},
        {"stepped-switch", {5, 7}},
        {"arc-fader", {7}},
    };
    for (const auto &[kind, counts] : occurring)
        for (int n : counts) {
            const std::string s = eq_section(with_eq(kind, n)), at = std::to_string(n) + "-band " + kind;
            std::string want = sets.at(n);
            // Three-band parametric is the one case with its own set: the lowest band sits at 120
            // Hz and not 100. With 4 or 5 bands parametric uses the common sets.
            if (std::string(kind) == "parametric" && n == 3)
                want = "120 1000 8000";
            // The pattern accepts any tag with class eqin, so it covers range inputs and the
            // select of the stepped switch alike. [^>]* keeps a match inside one tag, so a
            // frequency cannot be taken from the next control.
            check_eq(all(s, R"~(class="eqin"[^>]*data-freq="(\d+)\")~"), want, at + " data-freq");
            // Counts controls apart from their frequencies, since a control without a data-freq
            // attribute would be invisible to the pattern above. The Freq and Q sliders of
            // parametric lack the eqin class and are not counted: 3 bands give 3, not 9.
            check_eq(std::to_string(count(s, "class=\"eqin\"")), std::to_string(n), at + " band controls");
            // A parametric band states its frequency twice, as the starting value of the Freq
            // slider and as data-freq on the Gain slider. Both must agree, or the slider would
            // show one frequency while the gain is tagged with another.
            if (std::string(kind) == "parametric")
                check_eq(all(s, R"~(value="(\d+)" class="pfreq")~"), want, at + " Freq sliders");
        }
}

void test_eq_labels() {
    // label_re differs by kind because the label text sits in different places: after the input
    // and before the closing label tag for sliders and drawbars, in a span for faders and knobs,
    // and before the select for stepped switches.
    struct Case {
        const char *kind;
        int bands;
        const char *label_re, *want;
    };
    // From 1000 Hz up a label is the frequency divided by 1000 and cut off, not rounded: 1600
    // gives 1k, 2500 gives 2k and 6300 gives 6k. The 12- and 15-band rows therefore show 1k twice,
    // for 1000 and 1600, and that repetition is expected output.
    const Case cases[] = {
        {"vertical-slider", 12, R"~(">([^<]*)</label>)~", "25 40 63 100 160 250 400 630 1k 1k 4k 16k"},
        {"vertical-slider", 15, R"~(">([^<]*)</label>)~", "25 40 63 100 160 250 400 630 1k 1k 2k 4k 6k 10k 16k"},
        {"horizontal-fader", 15, R"~(<span>([^<]*)</span>)~",
         "25 40 63 100 160 250 400 630 1k 1k 2k 4k 6k 10k 16k"},
        {"horizontal-fader", 12, R"~(<span>([^<]*)</span>)~", "25 40 63 100 160 250 400 630 1k 1k 4k 16k"},
        {"rotary-knob", 9, R"~(<span>([^<]*)</span>)~", "30 60 120 250 500 1k 2k 4k 12k"},
        {"tone presets", 5, R"~(<span>([^<]*)</span>)~", "60 250 1k 4k 12k"},
        {"vertical-slider", 10, R"~(">([^<]*)</label>)~", "31 62 125 250 500 1k 2k 4k 8k 16k"},
        {"stepped-switch", 7, R"~(<label>([^<]*)<select)~", "40 120 400 1k 3k 8k 16k"},
        {"drawbar", 9, R"~(">([^<]*)</label>)~", "30 60 120 250 500 1k 2k 4k 12k"},
    };
    for (const Case &c : cases)
        check_eq(all(eq_section(with_eq(c.kind, c.bands)), c.label_re), c.want,
                 std::to_string(c.bands) + "-band " + c.kind + " labels");

    // the 3-band kinds other than parametric start at 100 Hz
    for (const char *kind : {"vertical-slider", "rotary-knob", "horizontal-fader", "tone presets"})
        check(eq_section(with_eq(kind, 3)).find(std::string(RANGE) + "100\"") != std::string::npos,
              std::string("3-band ") + kind + " starts at 100 Hz");

    // the five-knob tone presets carry the same six chips as the three-knob one
    auto chips = [](int n) {
        const std::string s = eq_section(with_eq("tone presets", n));
        return s.substr(s.find("<div class=\"chips\">"), s.find("<div class=\"knobrow\">") - s.find("<div class"));
    };
    check_eq(chips(5), chips(3), "tone presets chips with 5 and 3 knobs");
    // Comparing the two variants only proves them equal, so the count guards against both losing a
    // chip together.
    check_eq(std::to_string(count(chips(5), "data-preset")), "6", "six preset chips");
}

void test_eq_refusals() {
    // Three ways to be refused: an unknown kind, a band count that no set has (8), and zero bands.
    // The kind and the band count are reported under different field names, so the prefix shows
    // which of the two was rejected.
    const std::pair<Record, std::string> cases[] = {
        {with_eq("graphic", 5), "edition 140: layout.eq: "},
        {with_eq("vertical-slider", 8), "edition 140: layout.bands: "},
        {with_eq("drawbar", 0), "edition 140: layout.bands: "},
    };
    for (const auto &[r, want] : cases) {
        std::string msg;
        // msg stays empty when eq_section returns normally. An empty text does not start with the
        // wanted prefix, so a missing exception fails the check without a separate flag.
        try {
            eq_section(r);
        } catch (const std::exception &e) {
            msg = e.what();
        }
        check(msg.starts_with(want), r.layout.eq + " " + std::to_string(r.layout.bands) + " refused: " + msg);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Deck extras and module widgets.

Record fixture() {
    Record r;
    // A number below 100 makes the refusal tests show that messages pad it to three digits,
    // "edition 090".
    r.num = 90;
    // Lower case on purpose for the checks: the expected widgets say "Ostrevo", so a widget that
    // printed the raw word instead of the display title would fail.
    r.word = "ostrevo";
    r.emoji = "🛸";
    r.tagline = "Rock 'n' roll & <more>";
    // Eight keywords are what the pads print; Chapters shows the first five and Channel mixer the
    // first four, so one list serves all three and also shows where each stops.
    r.keywords = {"R&B", "Lo-fi", "\"Dub\"", "Jazz", "Soul", "Funk", "Disco", "House"};
    // One entry is enough, because Lyrics and Karaoke scroll show a single song line. Title and
    // credit both need escaping, so leaving out either one is noticed.
    r.playlist = {{"Neon 'Harbor'", "The <Velvet>"}};
    // Readout prints shape, position, bands and EQ kind, so the layout has to be filled in.
    // Edition 90 gives orb, top and a 7-band vertical-slider, the words in the expected text.
    r.layout = layout_c(90);
    return r;
}

void test_extras() {
    const std::pair<const char *, const char *> cases[] = {
        {"binaural beats",
         R"~(<h2>Binaural beats</h2><div class="row"><label>Carrier <input id="carrier" type="range" min="60" max="500" value="200"></label><label>Beat <input id="beat" type="range" min="1" max="40" value="10"></label><button class="btn" id="binBtn">Start binaural</button></div>)~"},
        {"loop lab",
         R"~(<h2>Loop lab</h2><div class="row"><button class="btn" id="loopBtn">Loop A–B</button><label>Echo <input id="echo" type="range" min="0" max="100" value="20"></label></div>)~"},
        {"stereo field",
         R"~(<h2>Stereo field</h2><div class="row"><label>Pan <input id="pan" type="range" min="-50" max="50" value="0"></label><label>Width <input type="range" min="0" max="100" value="60"></label></div>)~"},
        {"sleep fade + crossfade",
         R"~(<h2>Sleep fade + crossfade</h2><div class="row"><label>Fade out <input type="range" min="0" max="60" value="15" class="fx"><span class="val">15%</span></label><label>Crossfade <input type="range" min="0" max="12" value="4" class="fx"><span class="val">4%</span></label></div>)~"},
    };
    for (const auto &[extra, want] : cases) {
        // Starts from a new record and replaces only the extra, so no case depends on the one
        // before it. The "sleep fade + crossfade" value is put on an edition 90 record here, and
        // deck_extra still has to build it: it goes by the extra, not by the generation.
        Record r = fixture();
        r.layout.extra = extra;
        const std::string s = deck_extra(r);
        check_eq(s, want, std::string("deck extra ") + extra);
        // The ids carrier and binBtn may occur only in the binaural panel. The exact comparison
        // already implies this, but the separate check names the broken rule directly when it
        // fails.
        if (std::string(extra) != "binaural beats")
            check(s.find("carrier") == std::string::npos && s.find("binBtn") == std::string::npos,
                  std::string(extra) + " has no binaural controls");
    }
}

void test_modules() {
    // the fixture's texts carry every character that needs escaping
    const std::pair<const char *, const char *> cases[] = {
        {"pads",
         R"~(<h2>Ostrevo pads</h2><div class="pads"><button class="pad">R&amp;B</button><button class="pad">Lo-fi</button><button class="pad">&quot;Dub&quot;</button><button class="pad">Jazz</button><button class="pad">Soul</button><button class="pad">Funk</button><button class="pad">Disco</button><button class="pad">House</button></div>)~"},
        {"Tempo gauge",
         R"~(<h2>Tempo gauge</h2><div class="gauge"><span id="rpm">124</span><small>BPM</small></div>)~"},
        {"Channel mixer",
         R"~(<h2>Channel mixer</h2><div class="mixer"><label>R&amp;B <input type="range" min="0" max="100" value="40"></label><label>Lo-fi <input type="range" min="0" max="100" value="48"></label><label>&quot;Dub&quot; <input type="range" min="0" max="100" value="56"></label><label>Jazz <input type="range" min="0" max="100" value="64"></label></div>)~"},
        {"Jog wheel",
         R"~(<h2>Jog wheel</h2><div class="jog" id="jog">◉</div><p class="mut">Drag-free scratch wheel — click to nudge tempo</p>)~"},
        {"Lyrics",
         R"~(<h2>Lyrics</h2><div class="lyrics">♪ Neon &#x27;Harbor&#x27; — The &lt;Velvet&gt; ♪<br>Sing it like you mean it,<br>every layout unique.</div>)~"},
        {"Chapters",
         R"~(<h2>Chapters</h2><ol class="chapters"><li>R&amp;B <span>0:00</span></li><li>Lo-fi <span>3:01</span></li><li>&quot;Dub&quot; <span>6:02</span></li><li>Jazz <span>9:03</span></li><li>Soul <span>12:04</span></li></ol>)~"},
        {"Crossfader",
         R"~(<h2>Crossfader</h2><div class="row"><b>A</b><input id="xf" type="range" min="0" max="100" value="50" style="flex:1"><b>B</b></div><p class="mut">Deck A ↔ Deck B equal-power blend</p>)~"},
        {"Session timer",
         R"~(<h2>Session timer</h2><div class="bigtimer" id="timer">25:00</div><div class="transport"><button class="btn" id="timerBtn">Start timer</button></div>)~"},
        {"Tuning dial",
         R"~(<h2>Tuning dial</h2><div class="dial"><span>88</span><span>92</span><span>98</span><span>104</span><span>108 FM</span><i></i></div>)~"},
        {"Readout",
         R"~(<h2>Readout</h2><div class="readout"><b>🛸 Ostrevo</b><br>Rock &#x27;n&#x27; roll &amp; &lt;more&gt;<br><span class="mut">Layout: orb · transport top · 7-band vertical-slider EQ</span></div>)~"},
        {"Metronome",
         R"~(<h2>Metronome</h2><div class="metro"><i></i></div><div class="gauge">96<small>BPM · 4/4</small></div>)~"},
        {"Chromatic tuner",
         R"~(<h2>Chromatic tuner</h2><div class="tuner"><span>-50</span><b>A4 · 440 Hz</b><span>+50</span><i></i></div>)~"},
        {"Stem faders",
         R"~(<h2>Stem faders</h2><div class="mixer"><label>Vocals <input type="range" min="0" max="100" value="70"></label><label>Drums <input type="range" min="0" max="100" value="61"></label><label>Bass <input type="range" min="0" max="100" value="52"></label><label>Keys <input type="range" min="0" max="100" value="43"></label></div>)~"},
        {"Chord chart",
         R"~(<h2>Chord chart</h2><div class="pads"><button class="pad">I</button><button class="pad">V</button><button class="pad">vi</button><button class="pad">IV</button><button class="pad">ii</button><button class="pad">V7</button><button class="pad">I</button><button class="pad">Tag</button></div>)~"},
        {"Key wheel", R"~(<h2>Key wheel</h2><div class="keywheel">C<small>relative Am</small></div>)~"},
        {"BPM tap",
         R"~(<h2>BPM tap</h2><div class="transport"><button class="btn" id="tapBtn">TAP</button></div><div class="gauge"><span id="tapBpm">124</span><small>BPM</small></div>)~"},
        {"Spectrogram",
         R"~(<h2>Spectrogram</h2><div class="spectro"></div><p class="mut">20 Hz – 16 kHz, log scale</p>)~"},
        {"Reverb map", R"~(<h2>Reverb map</h2><div class="room"><i></i></div><div class="mixer"><label>Room size <input type="range" min="0" max="100" value="55"></label><label>Damping <input type="range" min="0" max="100" value="40"></label></div>)~"},
        {"Radio scanner",
         R"~(<h2>Radio scanner</h2><div class="readout"><b>98.10 FM</b><br><span class="mut">Scanning… preset bank B</span></div><div class="chips"><button class="chip">Scan</button><button class="chip">Hold</button><button class="chip">Bank</button></div>)~"},
        {"Karaoke scroll",
         R"~(<h2>Karaoke scroll</h2><div class="lyrics">♪ Neon &#x27;Harbor&#x27; — The &lt;Velvet&gt; ♪<br><b>Sing it like you mean it,</b><br>every layout unique.</div>)~"},
        {"Arpeggiator",
         R"~(<h2>Arpeggiator</h2><div class="chips"><button class="chip">Up</button><button class="chip">Down</button><button class="chip">Up-Down</button><button class="chip">Random</button></div><div class="mixer"><label>Rate <input type="range" min="0" max="100" value="60"></label><label>Gate <input type="range" min="0" max="100" value="45"></label></div>)~"},
        {"Vocoder",
         R"~(<h2>Vocoder</h2><div class="mixer"><label>Carrier <input type="range" min="0" max="100" value="65"></label><label>Modulator <input type="range" min="0" max="100" value="50"></label><label>Formant <input type="range" min="0" max="100" value="35"></label></div>)~"},
        {"Looper pedal",
         R"~(<h2>Looper pedal</h2><div class="jog">⟳</div><p class="mut">4-bar loop · overdub armed</p>)~"},
        {"Tape echo",
         R"~(<h2>Tape echo</h2><div class="mixer"><label>Delay <input type="range" min="0" max="100" value="38"></label><label>Feedback <input type="range" min="0" max="100" value="52"></label><label>Wow/flutter <input type="range" min="0" max="100" value="22"></label></div>)~"},
        {"Bitcrusher",
         R"~(<h2>Bitcrusher</h2><div class="mixer"><label>Bit depth <input type="range" min="2" max="16" value="8"></label><label>Sample rate <input type="range" min="0" max="100" value="44"></label></div><div class="spectro" style="height:54px"></div>)~"},
        {"Sidechain meter",
         R"~(<h2>Sidechain meter</h2><div class="scmeter"><i></i></div><div class="mixer"><label>Threshold <input type="range" min="0" max="100" value="58"></label><label>Pump release <input type="range" min="0" max="100" value="46"></label></div>)~"},
        {"Harmony stack",
         R"~(<h2>Harmony stack</h2><div class="mixer"><label>Tenor <input type="range" min="0" max="100" value="62"></label><label>Lead <input type="range" min="0" max="100" value="69"></label><label>Baritone <input type="range" min="0" max="100" value="76"></label><label>Bass <input type="range" min="0" max="100" value="83"></label></div>)~"},
        {"Confetti cannon",
         R"~(<h2>Confetti cannon</h2><div class="pads"><button class="pad">R&amp;B</button><button class="pad">Lo-fi</button><button class="pad">&quot;Dub&quot;</button><button class="pad">Jazz</button><button class="pad">Soul</button><button class="pad">Funk</button><button class="pad">Disco</button><button class="pad">House</button></div><p class="mut">150 players — fire the finale</p>)~"},
    };
    // Only the module name changes between cases. The widget is chosen by that text alone, so the
    // names here must match the catalogue's spelling exactly, including capitals and the middle
    // dot of the drum machine below.
    for (const auto &[module, want] : cases) {
        Record r = fixture();
        r.layout.module = module;
        check_eq(module_widget(r), want, std::string("module ") + module);
    }

    // the two generated sequences
    Record r = fixture();
    r.layout.module = "Waveform editor";
    const std::string wave = module_widget(r);
    // The 28 heights follow 18 + (37k mod 70) for k from 0 to 27. For k = 2 that is 18 + 4 = 22,
    // for k = 19 it is 18 + 3 = 21, and for k = 27 it is 18 + 19 = 37. They stay within 18 to 87
    // pixels.
    check_eq(all(wave, R"~(<i style="height:(\d+)px"></i>)~"),
             "18 55 22 59 26 63 30 67 34 71 38 75 42 79 46 83 50 87 54 21 58 25 62 29 66 33 70 37",
             "waveform bars");
    // The captured heights say nothing about what surrounds the bars, so heading, first bar, last
    // bar and caption are pinned separately.
    check(
        wave.starts_with("<h2>Waveform editor</h2><div class=\"wave\"><i style=\"height:18px\"></i>") &&
            wave.ends_with("<i style=\"height:37px\"></i></div><p class=\"mut\">Trim, fade and loop points on the "
                           "demo track</p>"),
        "waveform frame: " + wave);
    r.layout.module = "Drum machine · 32 steps";
    const std::string steps = module_widget(r);
    // One beat is four cells with the first one on. Off cells still carry an empty class
    // attribute, and the comparison is exact, so dropping that attribute would fail.
    const std::string beat = "<i class=\"on\"></i><i class=\"\"></i><i class=\"\"></i><i class=\"\"></i>";
    std::string want = "<h2>Drum machine · 32 steps</h2><div class=\"steps\">";
    // Eight beats of four cells make the 32 steps named in the heading.
    for (int k = 0; k < 8; ++k)
        want += beat;
    check_eq(steps, want + "</div>", "drum machine cells");

    // a module that shows record texts the record lacks is refused, naming the field
    r = fixture();
    // Three is one short of the smallest need, the four channels of the mixer, so all four modules
    // below must refuse the record. With four keywords left, Channel mixer would have enough and
    // the loop would fail on it.
    r.keywords.resize(3);
    // The same record is reused with another module each time; only the keyword list is short, so
    // the message must blame keywords and not the layout.
    for (const char *module : {"Chapters", "pads", "Confetti cannon", "Channel mixer"}) {
        r.layout.module = module;
        // Declared inside the loop so that a message caught for one module cannot stand in for an
        // exception the next one fails to throw.
        std::string msg;
        try {
            module_widget(r);
        } catch (const std::exception &e) {
            msg = e.what();
        }
        check(msg.starts_with("edition 090: keywords: "), std::string(module) + " without keywords: " + msg);
    }
    r = fixture();
    // A name in neither generation's list. The fixture's texts are complete again at this point,
    // so the module name is the only thing left to refuse.
    r.layout.module = "Theremin";
    std::string msg;
    try {
        module_widget(r);
    } catch (const std::exception &e) {
        msg = e.what();
    }
    check(msg.starts_with("edition 090: layout.module: "), "unknown module refused: " + msg);
}

void test_styles() {
    // Each rule places the same five areas: art, eq, mod, deck and list. For bottom and top the
    // deck spans both columns, below or above the panels. For left and right it shares the narrow
    // 0.85fr column with the list, and the two rules mirror each other in areas and column widths.
    // Swapping one without the other would squeeze the main panels.
    const std::pair<const char *, const char *> cases[] = {
        {"bottom",
         R"~(main{display:grid;grid-template-areas:"art eq" "art mod" "deck deck" "list list";grid-template-columns:1.2fr 1fr;gap:16px;padding:20px 28px;max-width:1380px;margin:auto})~"},
        {"top",
         R"~(main{display:grid;grid-template-areas:"deck deck" "art eq" "art mod" "list list";grid-template-columns:1.2fr 1fr;gap:16px;padding:20px 28px;max-width:1380px;margin:auto})~"},
        {"left",
         R"~(main{display:grid;grid-template-areas:"deck art" "deck eq" "list mod" "list mod";grid-template-columns:0.85fr 1.4fr;gap:16px;padding:20px 28px;max-width:1380px;margin:auto})~"},
        {"right",
         R"~(main{display:grid;grid-template-areas:"art deck" "eq deck" "mod list" "mod list";grid-template-columns:1.4fr 0.85fr;gap:16px;padding:20px 28px;max-width:1380px;margin:auto})~"},
    };
    for (const auto &[pos, want] : cases)
        check_eq(pos_rule(pos), want, std::string("position rule ") + pos);
    // Only the fact of an exception matters here, unlike the record checks, because pos_rule is
    // given a bare position and no edition to name.
    bool refused = false;
    try {
        pos_rule("middle");
    } catch (const std::exception &) {
        refused = true;
    }
    check(refused, "unknown position refused");
    // The shape name goes into the comment unchanged, which makes the text usable as a marker for
    // finding the rules of one shape.
    check_eq(shape_comment("car-stereo"), "/* ---- shape: car-stereo ---- */", "shape comment");
}

// ---------------------------------------------------------------------------------------------------------------
// Checks of the catalogue's layout fields.

const Layout D_TABLE[20] = {
    {"cathedral-console", "right", "binaural beats", "vertical-slider", 4, "Metronome", "dawn patrol playlist"},
    {"suitcase-player", "bottom", "loop lab", "rotary-knob", 4, "Chromatic tuner", "archive restoration"},
    {"lighthouse-beacon", "left", "stereo field", "horizontal-fader", 3, "Waveform editor", "live-stream rundown"},
    {"submarine-porthole", "top", "sleep fade + crossfade", "drawbar", 9, "Stem faders", "dance-class counts"},
    {"observatory-dome", "right", "binaural beats", "parametric", 5, "Chord chart", "road-trip legs"},
    {"telegraph-desk", "bottom", "loop lab", "vertical-slider", 6, "Key wheel", "study sprint cycles"},
    {"carousel-canopy", "left", "stereo field", "rotary-knob", 7, "BPM tap", "market-day busking"},
    {"pagoda-stack", "top", "sleep fade + crossfade", "horizontal-fader", 9, "Spectrogram",
     "ceremony processional"},
    {"igloo-dome", "right", "binaural beats", "stepped-switch", 5, "Reverb map", "afterparty wind-down"},
    {"greenhouse-arch", "bottom", "loop lab", "vertical-slider", 9, "Radio scanner", "training montage"},
    {"clocktower", "left", "stereo field", "arc-fader", 7, "Karaoke scroll", "garden party rotation"},
    {"windmill", "top", "sleep fade + crossfade", "tone presets", 5, "Drum machine · 32 steps",
     "night-market stroll"},
    {"hot-air-balloon", "right", "binaural beats", "vertical-slider", 10, "Arpeggiator", "ferry crossing set"},
    {"pirate-ship", "bottom", "loop lab", "horizontal-fader", 12, "Vocoder", "campfire circle"},
    {"rocket-capsule", "left", "stereo field", "rotary-knob", 9, "Looper pedal", "gallery opening"},
    {"typewriter-desk", "top", "sleep fade + crossfade", "vertical-slider", 12, "Tape echo", "parade route"},
    {"loom-frame", "right", "binaural beats", "parametric", 4, "Bitcrusher", "harbor sunset set"},
    {"ferris-wheel", "bottom", "loop lab", "drawbar", 5, "Sidechain meter", "mountain lodge evening"},
    {"aquarium-tank", "left", "stereo field", "stepped-switch", 7, "Harmony stack", "rehearsal-room run-through"},
    {"stadium-bowl", "top", "sleep fade + crossfade", "horizontal-fader", 15, "Confetti cannon",
     "finale encore ladder"},
};

// Builds a catalogue that layout_errors must accept, in edition order without gaps. Record n
// therefore sits at index n - 81, and test_checks relies on that to find the one it wants to
// damage.
std::vector<Record> good_layouts() {
    std::vector<Record> rs;
    for (int n = 81; n <= 150; ++n) {
        Record r;
        r.num = n;
        // Generation D comes from the literal table and not from layout_d, so the checker is
        // tested on data that does not depend on that function. Edition 131 is entry 0 and 150 is
        // entry 19.
        r.layout = n <= 130 ? layout_c(n) : D_TABLE[n - 131];
        rs.push_back(r);
    }
    return rs;
}

void test_checks() {
    // The baseline for the damaged cases further down: an undamaged catalogue gives an empty
    // report, so whatever they find comes from their single change.
    check_eq(layout_errors(good_layouts()), "", "the layouts of 081-150 pass");
    for (int n = 131; n <= 150; ++n) {
        // want is a reference into the static table, while got is a copy returned by the function.
        // Fields are compared one at a time so that a failure names the field.
        const Layout got = layout_d(n), &want = D_TABLE[n - 131];
        const std::string at = "edition " + std::to_string(n) + " ";
        check_eq(got.shape, want.shape, at + "shape");
        check_eq(got.pos, want.pos, at + "position");
        check_eq(got.extra, want.extra, at + "deck extra");
        check_eq(got.eq, want.eq, at + "EQ kind");
        check(got.bands == want.bands, at + "band count");
        check_eq(got.module, want.module, at + "module");
        check_eq(got.workflow, want.workflow, at + "workflow");
    }
    // As with layout_c, an edition just outside the range gives an empty shape and no exception.
    check(layout_d(130).shape.empty() && layout_d(151).shape.empty(), "no D layout outside 131-150");
    for (int n = 131; n <= 150; ++n) {
        Record r;
        r.num = n;
        r.layout = D_TABLE[n - 131];
        // Confetti cannon, the module of edition 150, prints eight keyword pads, so fewer than
        // eight here would make that edition fail for lack of data and not for its layout.
        r.keywords.assign(8, "kw");
        // Karaoke scroll in edition 141 shows a song line and needs a playlist entry.
        r.playlist = {{"T", "C"}};
        r.word = "word";
        bool ok = true;
        try {
            // Comma operators run the three builders in order inside one try and discard the
            // results, since only the absence of an exception counts. If one throws, those after
            // it are skipped for that edition.
            eq_section(r), deck_extra(r), module_widget(r);
        } catch (const std::exception &e) {
            ok = false;
            // Prints the reason before the FAIL line that follows, because check itself reports
            // only the edition.
            std::printf("  %s\n", e.what());
        }
        check(ok, "widgets of edition " + std::to_string(n) + " build");
    }

    // One deliberate mistake: the edition to damage, the change to its layout, and the report line
    // expected. The last may name another edition than num, as it does for a duplicate.
    struct Case {
        int num;
        std::function<void(Layout &)> change;
        const char *want; // the start of one line of the result
    };
    // Duplicates are reported at the later edition of the two. Giving 133 the shape "windmill" is
    // reported under 142, which holds it in the table, while giving 150 the module "Vocoder" of
    // 144 is reported under 150. The workflow cases cover a label already used in D, one from
    // generation C, one with a # and a digit, and lengths of 5 and 30 characters, where the
    // table's own labels run from 12 to 26.
    const Case cases[] = {
        {134, [](Layout &l) { l.bands = 7; }, "edition 134: layout.bands: 7 bands do not occur with drawbar"},
        {141, [](Layout &l) { l.bands = 5; }, "edition 141: layout.bands: "},
        {139, [](Layout &l) { l.eq = "graphic"; }, "edition 139: layout.eq: unknown EQ kind"},
        {131, [](Layout &l) { l.extra = "loop lab"; }, "edition 131: layout.extra: "},
        {142, [](Layout &l) { l.pos = "bottom"; }, "edition 142: layout.pos: "},
        {133, [](Layout &l) { l.shape = "car-stereo"; }, "edition 133: layout.shape: \"car-stereo\" is not a"},
        {133, [](Layout &l) { l.shape = "windmill"; }, "edition 142: layout.shape: \"windmill\" is taken by"},
        {150, [](Layout &l) { l.module = "Vocoder"; }, "edition 150: layout.module: \"Vocoder\" is taken by"},
        {150, [](Layout &l) { l.module = "Readout"; }, "edition 150: layout.module: \"Readout\" is not a"},
        {145, [](Layout &l) { l.workflow = "campfire circle"; },
         "edition 145: layout.workflow: \"campfire circle\" is"},
        {145, [](Layout &l) { l.workflow = "mood queue"; }, "edition 145: layout.workflow: \"mood queue\" is a"},
        {145, [](Layout &l) { l.workflow = "set #2 of the night"; }, "edition 145: layout.workflow: "},
        {145, [](Layout &l) { l.workflow = "short"; }, "edition 145: layout.workflow: "},
        {145, [](Layout &l) { l.workflow = "a much too long workflow label"; }, "edition 145: layout.workflow: "},
        {90, [](Layout &l) { l.shape = "windmill"; }, "edition 090: layout.shape: \"windmill\" is a generation D"},
        {92, [](Layout &l) { l.extra = "sleep fade + crossfade"; }, "edition 092: layout.extra: \"sleep fade"},
        {95, [](Layout &l) { l.module = "Metronome"; }, "edition 095: layout.module: \"Metronome\" is a"},
        {96, [](Layout &l) { l.eq = "drawbar"; }, "edition 096: layout.eq: \"drawbar\" is a generation D"},
        {96, [](Layout &l) { l.bands = 9; }, "edition 096: layout.bands: 9 bands occur only in generation D"},
        {106, [](Layout &l) { l.pos = "top"; }, "edition 106: layout.pos: \"top\", the cycle gives \"left\""},
    };
    for (const Case &c : cases) {
        // A new catalogue for every case, so changes never pile up and each report stems from one
        // mistake.
        std::vector<Record> rs = good_layouts();
        c.change(rs[c.num - 81].layout);
        const std::string got = layout_errors(rs);
        // Accepts the wanted text at the start of the report or right after a line break, so it
        // must begin a line. Other lines are allowed, because one change can break several rules
        // at once. Cases that end after the field name leave the wording of the reason open.
        check(got.starts_with(c.want) || got.find("\n" + std::string(c.want)) != std::string::npos,
              std::string("reports ") + c.want + "\n  got: " + got);
    }
}

// Maps the command line argument to its test. A new test function must be entered here to be run
// at all. The map sorts its keys, so the usage text lists the groups alphabetically and not in the
// order written.
const std::map<std::string, void (*)()> GROUPS = {
    {"cycles", test_cycles},         {"eq_titles", test_eq_titles}, {"eq_exact", test_eq_exact},
    {"eq_bands", test_eq_band_sets}, {"eq_labels", test_eq_labels}, {"eq_refusals", test_eq_refusals},
    {"extras", test_extras},         {"modules", test_modules},     {"styles", test_styles},
    {"checks", test_checks},
};

} // namespace

int main(int argc, char **argv) {
    // The argument count is tested first, so argv[1] is read only when it exists. An unknown name
    // ends up in the usage text too, which keeps a misspelt group from passing as a test that
    // found nothing wrong.
    if (argc != 2 || !GROUPS.count(argv[1])) {
        std::printf("usage: widgets_test <group>; groups:");
        for (const auto &[name, fn] : GROUPS)
            std::printf(" %s", name.c_str());
        std::printf("\n");
        // Status 2 separates a wrong call from failed checks, which give 1, and from success,
        // which gives 0.
        return 2;
    }
    // The name was checked above, so at() finds it. An exception that a test does not catch itself
    // leaves main and ends the process without the result line below.
    GROUPS.at(argv[1])();
    std::printf("%s: %s\n", argv[1], failures ? "FAIL" : "ok");
    // Reduced to 0 or 1 instead of returning the count, since on common systems only the low eight
    // bits of an exit status survive and 256 failures would read as success.
    return failures ? 1 : 0;
}
