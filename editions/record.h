// The edition record as the build tools see it, with every derived field resolved.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct Entry {
    std::string title, credit;
};

// Layout fields of generations C and D (editions 081-150).
struct Layout {
    std::string shape;    // e.g. "car-stereo"
    std::string pos;      // bottom, top, left or right
    std::string extra;    // "binaural beats", "loop lab", "stereo field", "sleep fade + crossfade"
    std::string eq;       // "vertical-slider", "rotary-knob", "horizontal-fader", "parametric", "tone presets",
                          // "drawbar", "stepped-switch", "arc-fader"
    int bands = 0;        // 3, 4, 5, 6, 7, 9, 10, 12 or 15
    std::string module;   // module title as listed, e.g. "Tempo gauge"; "pads" for the keyword pads
    std::string workflow; // e.g. "crate-digging queue"
};

struct Record {
    int num = 0;
    std::string word, theme, tagline, emoji;
    std::string widget;                // generation A: feature widget kind, e.g. "FM dial"
    std::vector<std::string> keywords; // eight, where the edition has them
    std::vector<std::string> features; // four (002-150)
    std::vector<Entry> playlist;       // six, resolved: shared list (002-020), templates (101-150)
    Layout layout;                     // 081-150, resolved: cycles (081-130), table (131-150)
};

// Derived fields (catalogue.cpp).
std::string program_name(const Record &r);   // "player-029-dalvero"
std::string display_title(const Record &r);  // "Dalvero"
std::string number3(int num);                // "029"
std::string default_skin(int num);           // entry (num - 1) mod 100 of the skin list
char generation(int num);                    // '1' (two-deck), 'A', 'B', 'C' or 'D'
int footer_count(int num);                   // 20, 40, 60, 80, 130 or 150; 0 for 001
std::string display_text(const Entry &e);    // "Title — Credit"
std::string track_file_name(const Entry &e); // folded, ".mp3"

// The catalogue (catalogue.cpp): editions/catalogue.json read, resolved and checked.
struct Catalogue {
    std::vector<Entry> shared_playlist; // the list of 002-020
    std::vector<Record> records;        // in edition order
    const Record *find(int num) const;  // nullptr when the catalogue has no such record
    bool complete() const;              // all 150 records present
};

// Reads the catalogue, resolves the derived lists and layouts, and checks every rule; each broken rule is one
// line of the result, naming the edition and the field, e.g. "edition 047: tagline: 64 characters, at most 63".
// Empty when all is well.
std::vector<std::string> load_catalogue(const std::string &path, Catalogue &out);

const std::vector<std::string> &theme_list();     // the 20 theme names in list order
const std::vector<std::string> &skin_list();      // the 100 skin names in list order
std::string widget_slug(const std::string &kind); // "FM dial" -> "fm-dial"
std::string playlist_markup(const Record &r);     // the six li elements

// Markup helpers (catalogue.cpp).
std::string html_escape(std::string_view text); // & < > " and ' as &#x27;
bool valid_utf8(std::string_view text);

// Widgets of generations C and D (widgets.cpp).
Layout layout_c(int num);                            // the cycles, 081-130
Layout layout_d(int num);                            // the table, 131-150
std::string eq_title(const Record &r);               // "5-band vertical-slider EQ"
std::string eq_section(const Record &r);             // whole <section class="panel" id="sec-eq">...</section>
std::string deck_extra(const Record &r);             // h2 and its row
std::string module_widget(const Record &r);          // module h2 and widget
std::string pos_rule(const std::string &pos);        // the position grid rule of the main grid
std::string shape_comment(const std::string &shape); // "/* ---- shape: car-stereo ---- */"
// Checks the layout fields of 081-150; one line per fault, naming edition and field, e.g.
// "edition 134: layout.bands: 8 bands do not occur with drawbar". Empty when all is well.
std::string layout_errors(const std::vector<Record> &records);
