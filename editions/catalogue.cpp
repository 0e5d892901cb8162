// The edition catalogue: reading catalogue.json, the derived fields and every rule the records must keep.
#include "record.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utf8proc.h>

using json = nlohmann::json;

namespace {

// The edition words and default themes, edition 001 first.
// clang-format off
const char *const WORDS[150] = {
    // 001-010, 011-020, ... one line each
    "vantrel", "moskiro", "pelvana", "drusket", "calmorn", "ferolin", "gastrel", "holvane", "istrova", "jarnfel",
    "kelvoro", "lumbrix", "morvela", "nastrel", "orvinth", "pavrela", "quorvel", "rastiva", "selvorn", "tarvoli",
    "uvrenta", "velkaro", "worvane", "yastrel", "zenvori", "arbolix", "belvari", "cortena", "dalvero", "elvastro",
    "fendrix", "gorvela", "harnoli", "ilvetta", "jorvane", "kastrelo", "lorvina", "marvolt", "nelviro", "olbrena",
    "pastrivo", "quelmar", "rovinta", "sarvelo", "tendrox", "ulvarin", "varnoli", "welstra", "yorvane", "zaltrix",
    "ambrovi", "brontiva", "cavrelo", "delvaxo", "estrivo", "farvelo", "gandrix", "helmora", "istrelo", "jalvero",
    "korvasi", "lentrax", "morvaxi", "nalvero", "orstela", "palvixo", "quendra", "ralvoti", "sendrova", "torvexa",
    "ulmaret", "vendrasi", "wolvera", "yelvaro", "zorvita", "ardelvo", "bravelto", "cendrax", "dorvalo", "elvarix",
    "fontrela", "galvorio", "hestravo", "ivolrex", "jendrava", "kalvero", "lostrevi", "melvaro", "navelti", "ostrevo",
    "pelturo", "quistava", "rendolvi", "solvirex", "tavorli", "umbrelvo", "vostrani", "wendralo", "yaltrevo", "zevrandi",
    "alvostri", "belturax", "corvendi", "darvelto", "endravo", "folvatri", "gertavo", "holstrevi", "ivendral", "jostravi",
    "kendralo", "lavortin", "mordrevi", "nestralo", "oltrevan", "parvendi", "quoltrix", "rostavel", "sovendri", "tolverax",
    "ustravo", "valdrexi", "wostrevi", "yendrali", "zortavel", "amvoltri", "bendrova", "calvetri", "dostrava", "elvontri",
    "farstrel", "gorvandi", "hendrovi", "ilvastro", "jervaldi", "kostrave", "lendrovi", "malvetri", "nostrevi", "orvaldri",
    "pendrali", "qualvetro", "rivostra", "selvandri", "tostrevi", "ulvandro", "vandrelo", "wolstravi", "yorvendi", "zelvastri",
};
// clang-format on

// clang-format off
const char *const THEMES[150] = {
    "github-dark", "vintage-radio", "flower", "muscle-car", "dracula", // 001-005
    "github-light", "nord", "hot-pink", "rainbow", "solarized-light", // 006-010
    "gruvbox-dark", "catppuccin-mocha", "catppuccin-latte", "candy", "solarized-dark", // 011-015
    "github-dark", "boy-blue", "one-dark", "tokyo-night", "monokai", // 016-020
    "tokyo-night", "gruvbox-dark", "vintage-radio", "dracula", "rainbow", // 021-025
    "solarized-dark", "catppuccin-mocha", "catppuccin-latte", "nord", "one-dark", // 026-030
    "flower", "muscle-car", "solarized-light", "github-dark", "hot-pink", // 031-035
    "monokai", "github-light", "boy-blue", "toy", "candy", // 036-040
    "muscle-car", "vintage-radio", "hot-pink", "nord", "github-dark", // 041-045
    "gruvbox-dark", "rainbow", "candy", "one-dark", "solarized-light", // 046-050
    "tokyo-night", "catppuccin-latte", "catppuccin-mocha", "monokai", "boy-blue", // 051-055
    "solarized-dark", "github-light", "toy", "flower", "dracula", // 056-060
    "hot-pink", "muscle-car", "vintage-radio", "dracula", "monokai", // 061-065
    "gruvbox-dark", "solarized-light", "one-dark", "catppuccin-mocha", "candy", // 066-070
    "tokyo-night", "rainbow", "github-dark", "boy-blue", "flower", // 071-075
    "toy", "hot-pink", "rainbow", "toy", "dracula", // 076-080
    "vintage-radio", "solarized-light", "gruvbox-dark", "hot-pink", "rainbow", // 081-085
    "boy-blue", "muscle-car", "candy", "github-dark", "one-dark", // 086-090
    "catppuccin-latte", "dracula", "tokyo-night", "monokai", "flower", // 091-095
    "hot-pink", "nord", "github-dark", "solarized-dark", "rainbow", // 096-100
    "gruvbox-dark", "candy", "boy-blue", "vintage-radio", "nord", // 101-105
    "toy", "hot-pink", "rainbow", "github-dark", "candy", // 106-110
    "dracula", "boy-blue", "hot-pink", "catppuccin-mocha", "muscle-car", // 111-115
    "flower", "rainbow", "one-dark", "toy", "tokyo-night", // 116-120
    "github-dark", "candy", "monokai", "flower", "muscle-car", // 121-125
    "nord", "solarized-dark", "hot-pink", "rainbow", "dracula", // 126-130
    "gruvbox-dark", "vintage-radio", "flower", "solarized-dark", "one-dark", // 131-135
    "toy", "hot-pink", "rainbow", "catppuccin-latte", "candy", // 136-140
    "muscle-car", "boy-blue", "solarized-light", "github-light", "dracula", // 141-145
    "vintage-radio", "nord", "catppuccin-latte", "hot-pink", "rainbow", // 146-150
};
// clang-format on

// Feature widget kind of editions 002-020.
const char *const WIDGETS_A[19] = {
    "FM dial",        "drum pads",      "gauge",         "drum pads",    "chapter list",
    "ambience mixer", "focus timer",    "lyrics box",    "hall readout", "ambience mixer",
    "ambience mixer", "focus timer",    "request queue", "chapter list", "ambience mixer",
    "gauge",          "loudness meter", "travel pads",   "keyword pads",
};

// One text with blanks between the names; theme_list splits it and keeps this order.
const char *const THEME_LIST =
    "github-dark one-dark dracula monokai tokyo-night catppuccin-mocha nord solarized-dark "
    "gruvbox-dark github-light catppuccin-latte solarized-light flower toy hot-pink boy-blue "
    "muscle-car candy rainbow vintage-radio";
// skin_list makes five skins of each material in this order, and default_skin picks by position.
// Moving or inserting a name changes the default skin of existing editions.
const char *const MATERIALS[20] = {"cement", "rust",    "wood",   "plants", "vinyl",   "stainless", "sand",
                                   "marble", "leather", "carbon", "brick",  "granite", "slate",     "copper",
                                   "brass",  "denim",   "paper",  "glass",  "water",   "bark"};

// Number of distinct track file names over the playlists of all 150 editions. It must be changed
// together with any edit that adds or removes a track, or a complete catalogue is reported.
const int TRACKS_IN_CATALOGUE = 782;

// Faults are gathered instead of ending the run, so one pass shows them all. Number 0 means the
// catalogue as a whole; number 7 gives "edition 007: tagline: ..." and so on.
struct Problems {
    std::vector<std::string> list;
    void add(int num, const std::string &field, const std::string &msg) {
        list.push_back((num ? "edition " + number3(num) : std::string("catalogue")) + ": " + field + ": " + msg);
    }
};

// Code points of a UTF-8 text; false when the text is not valid UTF-8.
bool code_points(std::string_view s, std::vector<utf8proc_int32_t> &out) {
    // Cleared first, so a vector can be reused. When the text turns out invalid, out holds the
    // code points before the bad place, which callers must not take for the whole text.
    out.clear();
    auto p = reinterpret_cast<const utf8proc_uint8_t *>(s.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        // utf8proc_iterate returns the bytes it used, or a negative error code. Stopping at zero
        // too rules out a loop that makes no progress.
        if (n <= 0)
            return false;
        out.push_back(cp);
        p += n;
        left -= n;
    }
    return true;
}

// Beyond ASCII only U+00C0 to U+024F can pass, and only cased letters there: U+00E9 (e with acute)
// is a letter, while U+00D7, the multiplication sign in the same range, is not.
bool latin_letter(utf8proc_int32_t cp) {
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    if (cp < 0xC0 || cp >= 0x250)
        return false;
    auto cat = utf8proc_category(cp);
    return cat == UTF8PROC_CATEGORY_LU || cat == UTF8PROC_CATEGORY_LL || cat == UTF8PROC_CATEGORY_LT;
}
// ASCII digits only; digits of other scripts do not count.
bool digit(utf8proc_int32_t cp) {
    return cp >= '0' && cp <= '9';
}
// The 26 code points that spell flags in pairs; one alone is not a flag, so check_emoji asks for
// two.
bool regional_indicator(utf8proc_int32_t cp) {
    return cp >= 0x1F1E6 && cp <= 0x1F1FF;
}
// Relies on the grapheme break class that utf8proc gives the code point, with ASCII ruled out
// beforehand.
bool pictograph(utf8proc_int32_t cp) {
    return cp > 0x7F && utf8proc_get_property(cp)->boundclass == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

// Printable ASCII is shown in quotes, anything else by number, such as U+00E9, so a control or
// invisible character can be read in a message.
std::string quoted(utf8proc_int32_t cp) {
    char buf[16];
    if (cp >= 0x20 && cp < 0x7F) {
        std::snprintf(buf, sizeof buf, "\"%c\"", static_cast<char>(cp));
    } else {
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    }
    return buf;
}

// A label text: its length in characters and the characters it may hold beyond letters and digits.
// Returns false (and reports) when it breaks a rule.
bool check_label(Problems &pb, int num, const std::string &field, const std::string &text, size_t lo, size_t hi,
                 std::string_view extra) {
    // Lengths are counted in code points, not bytes: a letter such as U+00E9 counts once although
    // it takes two bytes.
    std::vector<utf8proc_int32_t> cps;
    if (!code_points(text, cps)) {
        pb.add(num, field, "not valid UTF-8");
        return false;
    }
    bool ok = true;
    // Both limits are allowed values. The check goes on after a wrong length, so one text can be
    // reported for its length and for a character.
    if (cps.size() < lo || cps.size() > hi) {
        pb.add(num, field,
               std::to_string(cps.size()) + " characters, " +
                   (cps.size() < lo ? "at least " + std::to_string(lo) : "at most " + std::to_string(hi)));
        ok = false;
    }
    for (auto cp : cps) {
        if (latin_letter(cp) || digit(cp))
            continue;
        // The range test must come before the cast: a larger code point cut down to a char could
        // match an allowed character by accident.
        if (cp < 0x80 && extra.find(static_cast<char>(cp)) != std::string_view::npos)
            continue;
        pb.add(num, field, "holds " + quoted(cp) + ", which it may not");
        ok = false;
        // One bad character per text is enough; without the break, a text in another script would
        // be reported once per letter.
        break;
    }
    return ok;
}

void check_tagline(Problems &pb, int num, const std::string &t) {
    // Tested ahead of check_label, which would refuse the middle dot as well but with a less
    // telling message.
    if (t.find(" \xC2\xB7 ") != std::string::npos) {
        pb.add(num, "tagline", "holds the separator \" \xC2\xB7 \"");
        return;
    }
    // After this test the text is valid and at least 33 characters long, so front and back below
    // exist.
    if (!check_label(pb, num, "tagline", t, 33, 63, " +,-:"))
        return;
    std::vector<utf8proc_int32_t> cps;
    code_points(t, cps);
    // Any accepted capital will do, accented ones included; the category test is what tells it
    // from a small letter.
    if (!(digit(cps.front()) ||
          (latin_letter(cps.front()) && utf8proc_category(cps.front()) == UTF8PROC_CATEGORY_LU)))
        pb.add(num, "tagline", "must begin with a capital letter or a digit");
    // Of the five extra characters only these three are refused at the end; a closing "+" or "-"
    // passes.
    if (cps.back() == ' ' || cps.back() == ',' || cps.back() == ':')
        pb.add(num, "tagline", "ends in " + quoted(cps.back()));
}

void check_emoji(Problems &pb, int num, const std::string &e) {
    // Validity comes first and each size is tested before its elements are read, so an empty or
    // broken text simply fails. Joined emojis and those with a skin tone are refused: their
    // further code points fit none of the three forms.
    std::vector<utf8proc_int32_t> cps;
    bool ok =
        code_points(e, cps) &&
        ((cps.size() == 1 && pictograph(cps[0])) || (cps.size() == 2 && pictograph(cps[0]) && cps[1] == 0xFE0F) ||
         (cps.size() == 2 && regional_indicator(cps[0]) && regional_indicator(cps[1])));
    if (!ok)
        pb.add(num, "emoji", "not one pictograph, a pictograph with U+FE0F, or a flag of two regional indicators");
}

void check_keyword(Problems &pb, int num, const std::string &field, const std::string &k) {
    // A keyword that fails the label rules is not looked at further; one that passes has at least
    // three characters, so front and back are there.
    if (!check_label(pb, num, field, k, 3, 10, " -"))
        return;
    if (std::count(k.begin(), k.end(), ' ') > 1)
        pb.add(num, field, "more than one blank");
    else if (k.front() == ' ' || k.back() == ' ')
        pb.add(num, field, "begins or ends with a blank");
}

void check_entry(Problems &pb, int num, const std::string &field, const Entry &e) {
    for (auto [part, text] :
         {std::pair<const char *, const std::string &>{"title", e.title}, {"credit", e.credit}}) {
        std::vector<utf8proc_int32_t> cps;
        // The first fault found is the only one reported for each part. code_points has to run
        // before the control character test, because that test reads the cps it fills. An em dash
        // is refused since display_text puts one between title and credit.
        if (text.empty())
            pb.add(num, field + ": " + part, "empty");
        else if (!code_points(text, cps))
            pb.add(num, field + ": " + part, "not valid UTF-8");
        else if (text.find("\xE2\x80\x94") != std::string::npos)
            pb.add(num, field + ": " + part, "holds an em dash");
        else if (std::any_of(cps.begin(), cps.end(),
                             [](auto cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0); }))
            pb.add(num, field + ": " + part, "holds a control character");
    }
    std::string name = track_file_name(e);
    // track_file_name always ends in ".mp3", so four characters come off. A title and credit of
    // nothing but signs leave an empty stem.
    std::string stem = name.substr(0, name.size() - 4);
    if (stem.empty())
        pb.add(num, field, "title and credit hold no letter or digit");
    else if (name.size() > 255)
        pb.add(num, field, "track file name of " + std::to_string(name.size()) + " characters, at most 255");
}

// The six generated entries of editions 101-150.
std::vector<Entry> generated_playlist(const Record &r) {
    // Needs at least one feature and two keywords, which load_catalogue makes sure of before
    // calling. Edition 107, with the word "gertavo", gets "Gertavo Heart" as its first title.
    std::string t = display_title(r);
    // Takes the tagline up to its first comma; without a comma find gives npos and the whole
    // tagline is used.
    std::string first = r.tagline.substr(0, r.tagline.find(','));
    return {{t + " Heart", "WAVORN All-Stars"},
            {r.features.at(0), t + " Avenue"},
            {r.keywords.at(0) + " " + r.keywords.at(1), "The " + t + " Club"},
            {first, t + " Sisters"},
            {"Encore " + t, "WAVORN"},
            {"Next Player", t + " Radio"}};
}

// Fields that the record of edition n carries.
std::set<std::string> fields_of(int n) {
    // read_record compares in both directions, so a field left out of these sets is reported as
    // foreign and one listed here as missing if absent. Editions 002 to 020 and 101 to 150 have no
    // playlist field because load_catalogue fills theirs in.
    if (n == 1)
        return {"num", "word", "theme", "playlist"};
    if (n <= 20) {
        std::set<std::string> f = {"num", "word", "theme", "tagline", "features", "widget"};
        if (n == 20)
            f.insert("keywords");
        return f;
    }
    std::set<std::string> f = {"num", "word", "theme", "tagline", "emoji", "keywords", "features"};
    if (n <= 100)
        f.insert("playlist");
    if (n >= 131)
        f.insert("layout");
    return f;
}

bool read_strings(Problems &pb, int num, const std::string &field, const json &v, size_t count,
                  std::vector<std::string> &out) {
    // Everything is tested before the first text is copied, so out is left untouched on failure.
    // List size is tested as an exact number, not a limit.
    if (!v.is_array() || v.size() != count ||
        !std::all_of(v.begin(), v.end(), [](auto &x) { return x.is_string(); })) {
        pb.add(num, field, "must be a list of " + std::to_string(count) + " texts");
        return false;
    }
    for (auto &x : v)
        out.push_back(x.get<std::string>());
    return true;
}

// Entries are added one by one, so a bad fourth entry leaves three in out. Such a short list is
// not used further: check_playlists passes over any playlist without six entries.
bool read_playlist(Problems &pb, int num, const std::string &field, const json &v, std::vector<Entry> &out) {
    if (!v.is_array() || v.size() != 6) {
        pb.add(num, field, "must be a list of 6 entries");
        return false;
    }
    for (size_t i = 0; i < v.size(); i++) {
        auto &e = v[i];
        if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_string()) {
            pb.add(num, field + " entry " + std::to_string(i + 1), "must be [title, credit]");
            return false;
        }
        out.push_back({e[0].get<std::string>(), e[1].get<std::string>()});
    }
    return true;
}

void read_layout(Problems &pb, int num, const json &v, Layout &l) {
    static const std::set<std::string> keys = {"shape", "pos", "extra", "eq", "bands", "module", "workflow"};
    if (!v.is_object()) {
        pb.add(num, "layout", "must be an object");
        return;
    }
    for (auto &[k, x] : v.items()) {
        // Each field gets at most one report here; bands is the only one that holds a number.
        if (!keys.count(k))
            pb.add(num, "layout: " + k, "not a layout field");
        else if (k == "bands" ? !x.is_number_integer() : !x.is_string())
            pb.add(num, "layout: " + k, k == "bands" ? "must be a whole number" : "must be a text");
    }
    for (auto &k : keys)
        if (!v.contains(k))
            pb.add(num, "layout: " + k, "missing");
    // A field that is absent or of the wrong type has been reported above, so here it quietly
    // becomes empty text, or 0 for bands. load_catalogue takes an empty shape as the sign to leave
    // out the comparison with the expected layout.
    auto text = [&](const char *k) {
        return v.contains(k) && v[k].is_string() ? v[k].get<std::string>() : std::string();
    };
    l.shape = text("shape");
    l.pos = text("pos");
    l.extra = text("extra");
    l.eq = text("eq");
    l.module = text("module");
    l.workflow = text("workflow");
    l.bands = v.contains("bands") && v["bands"].is_number_integer() ? v["bands"].get<int>() : 0;
}

void check_layout_d(Problems &pb, int num, const Layout &l) {
    // The record spells its layout out, yet it must equal the one layout_d gives for this number.
    // Each differing field is reported on its own, with both values.
    const Layout d = layout_d(num);
    auto same = [&](const char *field, const std::string &got, const std::string &want) {
        if (got != want)
            pb.add(num, std::string("layout: ") + field, "\"" + got + "\", expected \"" + want + "\"");
    };
    same("shape", l.shape, d.shape);
    same("pos", l.pos, d.pos);
    same("extra", l.extra, d.extra);
    same("eq", l.eq, d.eq);
    if (l.bands != d.bands)
        pb.add(num, "layout: bands", std::to_string(l.bands) + ", expected " + std::to_string(d.bands));
    same("module", l.module, d.module);
    same("workflow", l.workflow, d.workflow);
}

// Returns num 0 when the record cannot be tied to an edition, and load_catalogue then drops it.
// Once the number is good the record comes back even with faults, so that later rules can still
// look at it.
Record read_record(Problems &pb, const json &v, int index) {
    Record r;
    if (!v.is_object() || !v.contains("num") || !v["num"].is_number_integer()) {
        pb.add(0, "record " + std::to_string(index + 1), "must be an object with a whole number \"num\"");
        return r;
    }
    int n = v["num"].get<int>();
    if (n < 1 || n > 150) {
        pb.add(0, "record " + std::to_string(index + 1), "num " + std::to_string(n) + " outside 1 to 150");
        return r;
    }
    r.num = n;
    // Looks for fields that do not belong and for fields that are absent; from here on an absent
    // field needs no further report.
    auto allowed = fields_of(n);
    for (auto &[k, x] : v.items())
        if (!allowed.count(k))
            pb.add(n, k, "not a field of this edition's record");
    for (auto &k : allowed)
        if (!v.contains(k))
            pb.add(n, k, "missing");
    // True only when the field exists and is a text, so the content checks below run on real
    // values alone.
    auto text = [&](const char *k, std::string &out) {
        if (!v.contains(k))
            return false;
        if (!v[k].is_string()) {
            pb.add(n, k, "must be a text");
            return false;
        }
        out = v[k].get<std::string>();
        return true;
    };
    // The lists start at edition 001, hence n - 1: edition 003 must have the word "pelvana".
    if (text("word", r.word) && r.word != WORDS[n - 1])
        pb.add(n, "word", "\"" + r.word + "\", expected \"" + WORDS[n - 1] + "\"");
    if (text("theme", r.theme) && r.theme != THEMES[n - 1])
        pb.add(n, "theme", "\"" + r.theme + "\", expected \"" + THEMES[n - 1] + "\"");
    if (text("tagline", r.tagline))
        check_tagline(pb, n, r.tagline);
    if (text("emoji", r.emoji))
        check_emoji(pb, n, r.emoji);
    // The range test is more than a formality: a stray widget in the record of edition 050 is
    // already reported, but without the test it would index far past the 19 names.
    if (text("widget", r.widget) && n >= 2 && n <= 20 && r.widget != WIDGETS_A[n - 2])
        pb.add(n, "widget", "\"" + r.widget + "\", expected \"" + WIDGETS_A[n - 2] + "\"");
    // read_strings returning true guarantees exactly eight texts, so the loop needs no bounds
    // test.
    if (v.contains("keywords") && read_strings(pb, n, "keywords", v["keywords"], 8, r.keywords))
        for (size_t i = 0; i < 8; i++)
            check_keyword(pb, n, "keyword " + std::to_string(i + 1), r.keywords[i]);
    if (v.contains("features") && read_strings(pb, n, "features", v["features"], 4, r.features))
        for (size_t i = 0; i < 4; i++)
            check_label(pb, n, "feature " + std::to_string(i + 1), r.features[i], 9, 40, " ()+-./:");
    // Only the form is checked here. The contents wait for check_playlists, which runs once shared
    // and generated playlists are in place too.
    if (v.contains("playlist"))
        read_playlist(pb, n, "playlist", v["playlist"], r.playlist);
    if (v.contains("layout"))
        read_layout(pb, n, v["layout"], r.layout);
    return r;
}

// Must run after load_catalogue has sorted the records and filled in every playlist, because
// ownership of a track is judged over all editions together.
void check_playlists(Problems &pb, Catalogue &cat) {
    for (size_t i = 0; i < cat.shared_playlist.size(); i++)
        check_entry(pb, 0, "shared_playlist entry " + std::to_string(i + 1), cat.shared_playlist[i]);

    std::map<std::string, std::set<int>> owners;        // track file name -> editions naming it
    std::map<std::string, std::pair<int, Entry>> first; // track file name -> the first entry naming it
    for (auto &r : cat.records) {
        if (r.playlist.size() != 6)
            continue;
        std::set<std::string> seen;
        for (size_t i = 0; i < 6; i++) {
            std::string field = "playlist entry " + std::to_string(i + 1);
            const Entry &e = r.playlist[i];
            // Editions 002 to 020 play the shared list, which was checked above; checking it again
            // for each would repeat every fault up to nineteen times.
            if (r.num == 1 || r.num > 20)
                check_entry(pb, r.num, field, e);
            std::string name = track_file_name(e);
            // Two entries that differ in text can still clash, since case, accents and punctuation
            // vanish from the file name.
            if (!seen.insert(name).second)
                pb.add(r.num, field, "track file name " + name + " already in this playlist");
            owners[name].insert(r.num);
            // one file is one track: editions that share a file share the whole entry
            auto [it, fresh] = first.emplace(name, std::pair<int, Entry>{r.num, e});
            if (!fresh && (it->second.second.title != e.title || it->second.second.credit != e.credit))
                pb.add(r.num, field,
                       display_text(e) + " names " + name + ", the file of " + display_text(it->second.second) +
                           " in edition " + number3(it->second.first));
        }
    }

    // Edition 001: its own entry, then entries 1, 2, 3, 4 and 6 of the shared list.
    if (auto *r = cat.find(1); r && r->playlist.size() == 6 && cat.shared_playlist.size() == 6) {
        // Position i of edition 001 must equal this index of the shared list: position 5 maps to
        // index 5, the sixth entry, and the fifth is skipped. The -1 is never used, as the loop
        // starts at 1.
        const int from_shared[6] = {-1, 0, 1, 2, 3, 5};
        for (int i = 1; i < 6; i++) {
            auto &want = cat.shared_playlist[static_cast<size_t>(from_shared[i])];
            if (r->playlist[static_cast<size_t>(i)].title != want.title ||
                r->playlist[static_cast<size_t>(i)].credit != want.credit)
                pb.add(1, "playlist entry " + std::to_string(i + 1),
                       "must be entry " + std::to_string(from_shared[i] + 1) + " of the shared playlist, " +
                           display_text(want));
        }
        if (r->playlist[0].credit != "WAVORN")
            pb.add(1, "playlist entry 1: credit", "must be WAVORN");
        // Edition 001 is itself among the owners, so a count of one is right and more means that
        // another edition names the track.
        if (owners[track_file_name(r->playlist[0])].size() > 1)
            pb.add(1, "playlist entry 1", "must be an entry of edition 001's own");
    }

    // The finale editions 060, 080 and 100 share two entries; 080 and 100 one more.
    auto shared_by = [&](std::initializer_list<int> eds) {
        std::set<std::string> out;
        for (auto &[name, set] : owners)
            if (std::all_of(eds.begin(), eds.end(), [&](int n) { return set.count(n) > 0; }))
                out.insert(name);
        return out;
    };
    std::set<std::string> finale;
    auto *f60 = cat.find(60), *f80 = cat.find(80), *f100 = cat.find(100);
    // A partial catalogue without all three editions is not held to this rule, and finale then
    // stays empty.
    if (f60 && f80 && f100) {
        auto s60_80 = shared_by({60, 80}), s60_100 = shared_by({60, 100}), s80_100 = shared_by({80, 100});
        auto all3 = shared_by({60, 80, 100});
        // Comparing whole sets, not just sizes, makes sure that 060 shares nothing with only one
        // of the other two.
        if (all3.size() != 2 || s60_80 != all3 || s60_100 != all3)
            pb.add(60, "playlist",
                   "060, 080 and 100 must share the same two entries; 060 shares " + std::to_string(s60_80.size()) +
                       " with 080 and " + std::to_string(s60_100.size()) + " with 100");
        if (s80_100.size() != 3)
            pb.add(100, "playlist", "080 and 100 must share three entries, not " + std::to_string(s80_100.size()));
        // Collects the names the next loop may pass over.
        finale = s80_100;
        finale.insert(s60_80.begin(), s60_80.end());
    }

    // No other edition names another's track.
    for (auto &[name, eds] : owners) {
        if (eds.size() < 2)
            continue;
        // The set is ordered, so its last element is the highest edition; when that is at most 20,
        // so are the others.
        if (*eds.rbegin() <= 20)
            continue; // the shared list of 002-020, five of whose entries 001 plays
        // Both the name and the owners must fit: if edition 090 names a finale track too, the
        // track is reported.
        if (finale.count(name) &&
            std::all_of(eds.begin(), eds.end(), [](int n) { return n == 60 || n == 80 || n == 100; }))
            continue;
        std::string others;
        for (int n : eds)
            if (n != *eds.rbegin())
                others += (others.empty() ? "" : ", ") + number3(n);
        // The highest edition gets the report and the others are listed: owners 25 and 90 give a
        // fault of edition 090 that mentions 025.
        pb.add(*eds.rbegin(), "playlist", "track file name " + name + " also named by edition " + others);
    }
    // The total makes sense only with every edition present, so smaller catalogues are not
    // measured against it.
    if (cat.complete() && owners.size() != TRACKS_IN_CATALOGUE)
        pb.add(0, "track file names",
               std::to_string(owners.size()) + " distinct, expected " + std::to_string(TRACKS_IN_CATALOGUE));
}

} // namespace

std::string number3(int num) {
    // Pads with zeros to three digits, so 7 gives "007".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", num);
    return buf;
}

std::string program_name(const Record &r) {
    // Edition 7 with the word "gastrel" gives "player-007-gastrel".
    return "player-" + number3(r.num) + "-" + r.word;
}

std::string display_title(const Record &r) {
    // Only a first letter from a to z is raised; an empty word stays empty.
    std::string t = r.word;
    if (!t.empty() && t[0] >= 'a' && t[0] <= 'z')
        t[0] = static_cast<char>(t[0] - 'a' + 'A');
    return t;
}

const std::vector<std::string> &theme_list() {
    // Split once, on the first call; later calls return a reference to the same list.
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        std::istringstream in(THEME_LIST);
        for (std::string w; in >> w;)
            v.push_back(w);
        return v;
    }();
    return list;
}

const std::vector<std::string> &skin_list() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        // Gives "cement-01" to "cement-05", then "rust-01" and so on: 20 materials times 5 make
        // the 100 names that default_skin counts on.
        for (auto m : MATERIALS)
            for (int i = 1; i <= 5; i++)
                v.push_back(std::string(m) + "-0" + std::to_string(i));
        return v;
    }();
    return list;
}

std::string default_skin(int num) {
    // Starts over after 100 editions: 1 and 101 both get "cement-01", and 150 takes index 49,
    // "carbon-05". The number must be at least 1, or the index would be negative before the cast.
    return skin_list()[static_cast<size_t>((num - 1) % 100)];
}

// The limits are tested upwards, so each test needs only its upper bound: A is 2 to 20, B 21 to
// 80, C 81 to 130 and D the rest. The result selects the template and the slots in page_of, so a
// moved limit must agree with the fields the records carry.
char generation(int num) {
    if (num == 1)
        return '1';
    if (num <= 20)
        return 'A';
    if (num <= 80)
        return 'B';
    if (num <= 130)
        return 'C';
    return 'D';
}

int footer_count(int num) {
    if (num == 1)
        return 0;
    // Gives the last edition of the block that num falls in: 7 gives 20, 45 gives 60 and 81 gives
    // 130.
    for (int last : {20, 40, 60, 80, 130, 150})
        if (num <= last)
            return last;
    return 0;
}

// The text is not escaped; playlist_markup escapes it itself, and page_of leaves that to a text
// slot.
std::string display_text(const Entry &e) {
    return e.title + " \xE2\x80\x94 " + e.credit;
}

std::string track_file_name(const Entry &e) {
    // "Café Noir" with the credit "Ana-Li" becomes "cafe-noir-ana-li.mp3". Decomposing splits the
    // accented letter into a plain one and a mark, and the mark is then stripped.
    std::string s = e.title + " " + e.credit;
    utf8proc_uint8_t *folded = nullptr;
    auto n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t *>(s.data()), static_cast<utf8proc_ssize_t>(s.size()),
                     &folded, static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK));
    // A negative result means the text could not be mapped, for example because it is not valid
    // UTF-8. The raw bytes are used then, so a name still comes out for the checks that need one.
    std::string base = n >= 0 ? std::string(reinterpret_cast<char *>(folded), static_cast<size_t>(n)) : s;
    // utf8proc_map allocates with malloc and leaves the buffer to its caller; after a failure the
    // pointer is null and freeing it does nothing.
    std::free(folded);
    std::string out;
    // A run of separators only sets this flag. The hyphen is written when the next letter or digit
    // arrives, so a run gives a single hyphen and none stands at either end.
    bool gap = false;
    for (unsigned char c : base) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (gap && !out.empty())
                out += '-';
            gap = false;
            out += static_cast<char>(c);
        } else {
            gap = true; // every other byte, the bytes of characters beyond ASCII included, separates
        }
    }
    return out + ".mp3";
}

bool valid_utf8(std::string_view text) {
    // The code points are thrown away; only the verdict counts. An empty text is valid.
    std::vector<utf8proc_int32_t> cps;
    return code_points(text, cps);
}

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersands it writes are not escaped again. A second call on
    // the result would do that, turning "&amp;" into "&amp;amp;". Both kinds of quotes are
    // replaced, so the result also fits inside an attribute.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#x27;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string widget_slug(const std::string &kind) {
    // "FM dial" becomes "fm-dial", the name of its file among the page widgets. Characters other
    // than blanks and capitals stay as they are.
    std::string s;
    for (char c : kind)
        s += c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

std::string playlist_markup(const Record &r) {
    std::string out;
    for (size_t i = 0; i < r.playlist.size(); i++) {
        // The file name consists of a to z, digits, hyphens and the ending, so it goes into the
        // attributes without escaping; title and credit do need it.
        std::string name = track_file_name(r.playlist[i]);
        std::string text = html_escape(display_text(r.playlist[i]));
        // The first entry is marked as the current one, the same entry page_of uses for the now
        // and demo_file slots.
        out += i == 0 ? "<li class=\"on\" " : "<li ";
        out += "data-src=\"../library/" + name + "\" data-file=\"" + name + "\" title=\"Play " + text +
               " \xE2\x80\x94 real MP3 file\">\xE2\x96\xB6 " + text + "</li>";
    }
    return out;
}

// The pointer leads into records and holds only while that vector is left alone. A number without
// a record gives null, which callers must test.
const Record *Catalogue::find(int num) const {
    for (auto &r : records)
        if (r.num == num)
            return &r;
    return nullptr;
}

// The count is enough, because load_catalogue keeps only numbers from 1 to 150 and no number
// twice.
bool Catalogue::complete() const {
    return records.size() == 150;
}

// An empty result means every rule is kept. A file that cannot be read or parsed returns at once
// with one message; after that, faults are gathered and cat is filled as far as possible, so it
// should be used only when the list is empty.
std::vector<std::string> load_catalogue(const std::string &path, Catalogue &cat) {
    Problems pb;
    cat = Catalogue{};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {path + ": cannot be read"};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find('\r') != std::string::npos)
        return {path + ": holds a carriage return; lines end with a line feed alone"};
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error &e) {
        return {path + ": " + e.what()};
    }
    if (!doc.is_object() || !doc.contains("records") || !doc["records"].is_array())
        return {path + ": must be an object with a list \"records\""};
    for (auto &[k, x] : doc.items())
        if (k != "records" && k != "shared_playlist")
            pb.add(0, k, "not a part of the catalogue");

    std::set<int> nums;
    for (size_t i = 0; i < doc["records"].size(); i++) {
        Record r = read_record(pb, doc["records"][i], static_cast<int>(i));
        if (!r.num)
            continue;
        // The first record of an edition stays and later ones are reported and dropped, so one
        // number never stands for two records.
        if (!nums.insert(r.num).second) {
            pb.add(r.num, "num", "a second record of this edition");
            continue;
        }
        cat.records.push_back(std::move(r));
    }
    // The file may list editions in any order, but the messages about earlier editions rely on
    // ascending numbers.
    std::sort(cat.records.begin(), cat.records.end(), [](auto &a, auto &b) { return a.num < b.num; });

    // A partial catalogue that starts after edition 020 may leave the shared list out.
    bool needs_shared = std::any_of(cat.records.begin(), cat.records.end(), [](auto &r) { return r.num <= 20; });
    if (doc.contains("shared_playlist"))
        read_playlist(pb, 0, "shared_playlist", doc["shared_playlist"], cat.shared_playlist);
    else if (needs_shared)
        pb.add(0, "shared_playlist", "missing");

    // Derived fields are filled in here, before the layout and playlist checks below, which read
    // them.
    for (auto &r : cat.records) {
        if (r.num >= 2 && r.num <= 20)
            r.playlist = cat.shared_playlist;
        // These tests keep the at() calls in generated_playlist from throwing on a record with
        // missing lists.
        if (r.num >= 101 && r.features.size() == 4 && r.keywords.size() == 8 && !r.word.empty() &&
            !r.tagline.empty())
            r.playlist = generated_playlist(r);
        // read_layout leaves shape empty when the field is missing or not a text, and has reported
        // that; comparing such a layout would only add follow-up faults.
        if (r.num >= 131 && r.num <= 150 && !r.layout.shape.empty())
            check_layout_d(pb, r.num, r.layout);
        // Records 81 to 130 carry no layout field, so theirs comes from layout_c by number alone.
        if (r.num >= 81 && r.num <= 130)
            r.layout = layout_c(r.num);
    }
    // Only editions with a layout, from 081 on, are passed to the common layout check. They are
    // copies, so cat itself is not changed by it.
    std::vector<Record> laid_out;
    for (auto &r : cat.records)
        if (r.num >= 81)
            laid_out.push_back(r);
    // The result is one text with a fault on each line; the lines join the list as they stand,
    // without the prefix that Problems::add would put in front.
    std::istringstream layout_faults(layout_errors(laid_out));
    for (std::string line; std::getline(layout_faults, line);)
        if (!line.empty())
            pb.list.push_back(line);
    check_playlists(pb, cat);
    if (auto *r = cat.find(68); r && !r->emoji.empty() && r->emoji != "\xF0\x9F\x8E\xA7")
        pb.add(68, "emoji", "must be U+1F3A7, the emoji of every generation A header");
    return pb.list;
}
