// assemble: checks the catalogue, lists its tracks, and writes one edition's page and edition.h.
//
//   assemble --catalogue F --check
//   assemble --catalogue F --tracks OUT.tsv
//   assemble --catalogue F --root DIR --skins DIR --fallback URL --contact ADDR --edition N --out DIR
#include "record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Carries a finished message for the user. main puts the edition number in front of those raised
// while an edition is being built, and prints the others as they are.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Only text changes what Slots::set stores. Values of the other two kinds go into the page as
// given, so whoever sets them must hand over something already fit for HTML.
enum class Kind { text, raw, markup };

// Every slot the templates may name.
const std::map<std::string, Kind> &slot_kinds() {
    // Built on the first call and shared by later ones. fill and Slots::set both look names up
    // here, so a new slot must be added to this table before a template can name it or page_of can
    // set it.
    static const std::map<std::string, Kind> kinds = [] {
        std::map<std::string, Kind> k = {
            {"title", Kind::text},        {"host", Kind::text},
            {"fallback", Kind::raw},      {"contact", Kind::text},
            {"theme", Kind::raw},         {"num", Kind::raw},
            {"tagline", Kind::text},      {"emoji", Kind::raw},
            {"now", Kind::text},          {"feature_widget", Kind::markup},
            {"playlist", Kind::markup},   {"count", Kind::raw},
            {"demo_file", Kind::raw},     {"shape", Kind::raw},
            {"pos", Kind::raw},           {"workflow", Kind::text},
            {"eq", Kind::markup},         {"eq_title", Kind::text},
            {"deck_extra", Kind::markup}, {"module", Kind::markup},
            {"pos_rule", Kind::raw},      {"shape_comment", Kind::raw},
            {"def", Kind::raw},
        };
        // The loops add kw1 to kw8, feat1 to feat4 and pl1_title to pl6_title, matching the list
        // lengths that the catalogue reader insists on.
        for (int i = 1; i <= 8; i++)
            k["kw" + std::to_string(i)] = Kind::text;
        for (int i = 1; i <= 4; i++)
            k["feat" + std::to_string(i)] = Kind::text;
        for (int i = 1; i <= 6; i++)
            k["pl" + std::to_string(i) + "_title"] = Kind::text;
        return k;
    }();
    return kinds;
}

// Slot values of one page, stored as they go into the page (text slots already escaped).
struct Slots {
    std::map<std::string, std::string> values;
    // Escaping happens here and only for text slots: "A & B" is stored as "A &amp; B", so callers
    // must pass such values unescaped. An unknown name is a mistake in this program rather than in
    // the input, hence logic_error instead of Failure. Setting a slot twice keeps the later value.
    void set(const std::string &name, const std::string &value) {
        auto it = slot_kinds().find(name);
        if (it == slot_kinds().end())
            throw std::logic_error("no slot " + name);
        values[name] = it->second == Kind::text ? html_escape(value) : value;
    }
};

// Binary mode keeps the bytes unchanged, which the checks for carriage returns and the JPEG photo
// both depend on.
std::string read_file(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure(path.string() + ": cannot be read");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A source file of the page: UTF-8, LF line ends, no byte-order mark; one trailing line feed dropped.
std::string read_source(const fs::path &root, const std::string &rel) {
    std::string s = read_file(root / rel);
    if (s.find('\r') != std::string::npos)
        throw Failure(rel + ": holds a carriage return; lines end with a line feed alone");
    if (s.rfind("\xEF\xBB\xBF", 0) == 0)
        throw Failure(rel + ": begins with a byte-order mark");
    if (s.find('\0') != std::string::npos)
        throw Failure(rel + ": holds a zero byte");
    // Dropping one line feed lets an included file join the text after its include without a
    // break. insert_skin depends on this too, since it wants closing tags to touch. A file ending
    // in two line feeds keeps one.
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// Accepts relative paths of ASCII letters, digits, "-", "_", "." and "/". Two dots in a row are
// refused wherever they stand, so "a..b" fails as well as "../a".
bool include_path_ok(const std::string &p) {
    if (p.empty() || p[0] == '/' || p.find("..") != std::string::npos)
        return false;
    return std::all_of(p.begin(), p.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == '/';
    });
}

// Digits and underscores count here, but fill also wants a lower-case letter first: "pl1_title" is
// a slot name, "1pl" is plain text.
bool slot_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Fills the file rel: {{include:PATH}} by that file, filled in turn; {{name}} by its slot value.
std::string fill(const fs::path &root, const std::string &rel, const Slots &slots, int depth = 0) {
    // The template itself has depth 0, so includes may nest 16 deep and the 17th level fails. A
    // file that includes itself ends here instead of exhausting the stack.
    if (depth > 16)
        throw Failure(rel + ": includes nest too deep (a cycle?)");
    std::string src = read_source(root, rel), out;
    out.reserve(src.size() + src.size() / 4);
    // at marks the first byte of src not yet copied. Each branch copies the text before the braces
    // and then moves at past what it has dealt with, so nothing is lost or copied twice.
    size_t at = 0;
    while (true) {
        size_t open = src.find("{{", at);
        if (open == std::string::npos)
            break;
        size_t close = src.find("}}", open + 2);
        // Braces that are never closed give an empty inner, which is no slot name, so they end up
        // as plain text.
        std::string inner = close == std::string::npos ? "" : src.substr(open + 2, close - open - 2);
        if (inner.rfind("include:", 0) == 0) {
            std::string path = inner.substr(8);
            if (!include_path_ok(path))
                throw Failure(rel + ": include of a path outside the tree: " + path);
            out.append(src, at, open - at);
            // The included file sees the same slot values, and its own includes are resolved from
            // root, not from the folder of the including file.
            out += fill(root, path, slots, depth + 1);
            at = close + 2;
            continue;
        }
        bool is_slot = !inner.empty() && inner[0] >= 'a' && inner[0] <= 'z' &&
                       std::all_of(inner.begin(), inner.end(), slot_name_char);
        if (!is_slot) { // not slot syntax: the text stays as it is
            // Only the two opening braces are copied, and the search resumes right after them. In
            // "{{ {{title}}" the first pair stays as text and the slot behind it is still found.
            out.append(src, at, open + 2 - at);
            at = open + 2;
            continue;
        }
        // A well-formed name that the table lacks is an error rather than plain text, so a
        // misspelt slot cannot slip into a page.
        if (!slot_kinds().count(inner))
            throw Failure(rel + ": unknown slot {{" + inner + "}}");
        // A known slot may still lack a value, because page_of sets different slots for different
        // generations. A template that names one its edition does not set fails here.
        auto it = slots.values.find(inner);
        if (it == slots.values.end())
            throw Failure(rel + ": slot {{" + inner + "}} has no value for this page");
        out.append(src, at, open - at);
        // The value goes to out and is never searched, so braces inside a tagline or a ready-made
        // widget are not expanded again.
        out += it->second;
        at = close + 2;
    }
    // Copies what follows the last token, or the whole file when it has none.
    out.append(src, at, std::string::npos);
    return out;
}

// Host of a fallback base address "https://HOST[:PORT]/"; throws when the address has another form.
std::string fallback_host(const std::string &base) {
    auto bad = [&](const std::string &why) { return Failure("fallback base address \"" + base + "\": " + why); };
    if (base.size() > 304)
        throw bad("longer than 304 bytes");
    if (base.rfind("https://", 0) != 0)
        throw bad("must begin with https://");
    if (base.back() != '/')
        throw bad("must end with a slash");
    std::string rest = base.substr(8, base.size() - 9);
    std::string host = rest.substr(0, rest.find(':'));
    if (host.empty())
        throw bad("has no host");
    for (char c : host)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            throw bad("the host may hold only a-z, 0-9, \"-\" and \".\" (no path)");
    if (host.front() == '.' || host.front() == '-' || host.back() == '.' || host.back() == '-' ||
        host.find("..") != std::string::npos)
        throw bad("malformed host");
    // rest is longer than host only when a colon follows the host. A colon with nothing after it
    // gives an empty port, which is refused.
    if (rest.size() > host.size()) {
        std::string port = rest.substr(host.size() + 1);
        // The order matters: length and digits are tested before std::stoi runs, so it gets one to
        // five digits and can neither throw nor overflow. Ports 1 to 65535 pass.
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            std::stoi(port) == 0 || std::stoi(port) > 65535)
            throw bad("malformed port");
    }
    return host;
}

void check_contact(const std::string &c) {
    auto ok = [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               std::strchr("._%+-@", ch);
    };
    size_t at = c.find('@');
    // Wants exactly one "@" with something on both sides, and at most 254 characters. A dot in the
    // domain is not demanded, so "a@b" passes.
    if (c.empty() || c.size() > 254 || !std::all_of(c.begin(), c.end(), ok) || at == 0 || at == std::string::npos ||
        at + 1 >= c.size() || c.find('@', at + 1) != std::string::npos)
        throw Failure("contact address \"" + c + "\": not a plain e-mail address");
}

// Guards shape and pos in page_of: both are raw slots, so no escaping would catch a quote or an
// angle bracket in them.
bool safe_name(const std::string &s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

// Puts the skin layer into a finished page: the style block right after the main style element, the script
// right after the page's last script.
std::string insert_skin(std::string page, const std::string &style, const std::string &script) {
    size_t head = page.find("</head>");
    // With two such tags it would be unclear where the style belongs, so a second one is an error
    // too, even inside a script or a comment.
    if (head == std::string::npos || page.find("</head>", head + 1) != std::string::npos)
        throw Failure("the page must hold exactly one </head>");
    // True when tag ends exactly at offset at. The size test comes first because at - tag.size()
    // is unsigned and would wrap for a small at.
    auto closes_at = [&](size_t at, const std::string &tag) {
        return at >= tag.size() && page.compare(at - tag.size(), tag.size(), tag) == 0;
    };
    // The style goes in at head, directly behind the closing tag found here, so its rules come
    // after those of the main style element and win where both are equally specific.
    if (!closes_at(head, "</style>"))
        throw Failure("the main style element must close directly before </head>");
    page.insert(head, style);
    const std::string end = "</body></html>";
    // Not even a line feed may follow the closing tags, which is why page_of adds the one for
    // edition 001 only after this call.
    if (!closes_at(page.size(), end))
        throw Failure("the page must end with </body></html>");
    if (!closes_at(page.size() - end.size(), "</script>"))
        throw Failure("the page's last script must close directly before </body></html>");
    // The size is taken afresh, because the inserted style has moved the end of the page.
    page.insert(page.size() - end.size(), script);
    return page;
}

// Runs on the finished page, after slots and skin are in. The zero byte matters because edition_h
// stores the page as a char array closed by a zero.
void check_page(const std::string &page) {
    if (page.rfind("<!DOCTYPE html>", 0) != 0)
        throw Failure("the page must begin with <!DOCTYPE html>");
    if (page.find('\0') != std::string::npos)
        throw Failure("the page holds a zero byte");
    if (page.find('\r') != std::string::npos)
        throw Failure("the page holds a carriage return");
    if (!valid_utf8(page))
        throw Failure("the page is not valid UTF-8");
}

// main fills this by position, so the order of the members must match its initializer. host starts
// empty and is then derived from fallback.
struct Settings {
    fs::path root, skins, out;
    std::string fallback, contact, host;
};

// Sets the slots the generation's template needs, fills the template, then fills the two skin
// files and inserts them. Edition 001 gets only fallback, host and contact; any other slot in its
// template makes fill throw.
std::string page_of(const Record &r, const Settings &st) {
    char gen = generation(r.num);
    Slots page;
    page.set("fallback", st.fallback);
    page.set("host", st.host);
    page.set("contact", st.contact);
    std::string tpl;
    if (gen == '1') {
        tpl = "twodeck/page.html";
    } else {
        // Generation 'B' gives "page/gen-b.html".
        tpl = std::string("page/gen-") + static_cast<char>(gen - 'A' + 'a') + ".html";
        page.set("title", display_title(r));
        page.set("theme", r.theme);
        page.set("num", number3(r.num));
        page.set("tagline", r.tagline);
        // Records of generation A carry no emoji. Leaving the slot unset makes a template that
        // names it fail, where an empty value would go unnoticed.
        if (gen != 'A')
            page.set("emoji", r.emoji);
        page.set("count", std::to_string(footer_count(r.num)));
        for (size_t i = 0; i < r.features.size(); i++)
            page.set("feat" + std::to_string(i + 1), r.features[i]);
        // Editions 002 to 019 have no keywords, so the loop sets nothing and the kw slots stay
        // without a value.
        for (size_t i = 0; i < r.keywords.size(); i++)
            page.set("kw" + std::to_string(i + 1), r.keywords[i]);
        for (size_t i = 0; i < r.playlist.size(); i++)
            page.set("pl" + std::to_string(i + 1) + "_title", r.playlist[i].title);
        // at(0) throws on an empty playlist instead of reading past it. The now slot is text and
        // is escaped by set, while playlist_markup has already escaped what it returns.
        page.set("now", display_text(r.playlist.at(0)));
        page.set("demo_file", track_file_name(r.playlist.at(0)));
        page.set("playlist", playlist_markup(r));
        if (gen == 'C' || gen == 'D') {
            if (!safe_name(r.layout.shape) || !safe_name(r.layout.pos))
                throw Failure("layout: malformed shape or position");
            page.set("shape", r.layout.shape);
            page.set("pos", r.layout.pos);
            page.set("workflow", r.layout.workflow);
            page.set("eq", eq_section(r));
            page.set("eq_title", eq_title(r));
            page.set("deck_extra", deck_extra(r));
            page.set("module", module_widget(r));
            page.set("pos_rule", pos_rule(r.layout.pos));
            page.set("shape_comment", shape_comment(r.layout.shape));
        }
        if (gen == 'A')
            page.set("feature_widget", fill(st.root, "page/widgets/" + widget_slug(r.widget) + ".html", page));
    }
    std::string body = fill(st.root, tpl, page);

    // A separate set of slots: the skin files can name only def and fallback, and another known
    // slot in them fails for want of a value.
    Slots skin;
    skin.set("def", default_skin(r.num));
    skin.set("fallback", st.fallback);
    std::string style = fill(st.root, "skin/style.html", skin), script = fill(st.root, "skin/script.html", skin);
    if (style.rfind("<style id=\"wavorn-skin-css\">", 0) != 0)
        throw Failure("skin/style.html: must be the whole <style id=\"wavorn-skin-css\"> element");
    if (script.rfind("<script id=\"wavorn-skin-js\">", 0) != 0)
        throw Failure("skin/script.html: must be the whole <script id=\"wavorn-skin-js\"> element");

    std::string out = insert_skin(body, style, script);
    if (gen == '1')
        out += '\n';
    check_page(out);
    return out;
}

// A byte list; as_char writes the bytes as the values of a plain (signed) char.
void write_bytes(std::string &out, const unsigned char *p, size_t n, bool as_char) {
    // The longest piece, "-128,", needs five characters and the closing zero.
    char buf[8];
    for (size_t i = 0; i < n; i++) {
        // Byte 226 is written as -30 for a char array. Inside braces, 226 would be a narrowing
        // error where char is signed.
        int v = as_char && p[i] > 127 ? p[i] - 256 : p[i];
        std::snprintf(buf, sizeof buf, "%d,", v);
        out += buf;
        if (i % 32 == 31)
            out += '\n';
    }
    if (as_char)
        out += "0"; // the page's closing zero byte
    else if (!out.empty() && out.back() == ',')
        out.pop_back();
}

// Refuses what would need escaping instead of escaping it. Bytes beyond ASCII fail whether char is
// signed or not: they are either negative, so below 0x20, or above 0x7E.
std::string c_string(const std::string &s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
            throw Failure("constant \"" + s + "\" needs escaping");
    return "\"" + s + "\"";
}

// PLAYER_HTML comes out one element longer than the page because of its closing zero, whereas
// SKIN_JPG has exactly the photo's length.
std::string edition_h(const Record &r, const std::string &page, const std::string &photo, const Settings &st) {
    std::string h = "// edition " + number3(r.num) + ", written by assemble\n#pragma once\n";
    h += "constexpr char PROGRAM_NAME[] = " + c_string(program_name(r)) + ";\n";
    h += "constexpr char DEFAULT_THEME[] = " + c_string(r.theme) + ";\n";
    h += "constexpr char DEFAULT_SKIN[] = " + c_string(default_skin(r.num)) + ";\n";
    h += "constexpr char FALLBACK_BASE[] = " + c_string(st.fallback) + ";\n";
    h += "constexpr char PLAYER_HTML[] = {\n";
    write_bytes(h, reinterpret_cast<const unsigned char *>(page.data()), page.size(), true);
    h += "};\nconstexpr unsigned char SKIN_JPG[] = {\n";
    write_bytes(h, reinterpret_cast<const unsigned char *>(photo.data()), photo.size(), false);
    h += "};\n";
    return h;
}

// Writes next to the target and renames, so no half-written file is ever seen under the target's name.
void write_atomic(const fs::path &path, const std::string &data) {
    fs::path tmp = path;
    // "page.html" is first written as "page.html.tmp" in the same folder, so the rename stays
    // within one file system.
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(data.data(), static_cast<std::streamsize>(data.size()));
        // Closing before the test pushes buffered bytes out, so a full disk shows up in the state
        // of the stream.
        o.close();
        if (!o) {
            // The form with an error code does not throw, so a failed clean-up cannot take the
            // place of the message below.
            std::error_code ec;
            fs::remove(tmp, ec);
            throw Failure(path.string() + ": cannot be written");
        }
    }
    fs::rename(tmp, path);
}

std::string tracks_tsv(const Catalogue &cat) {
    // Keyed by file name, so each track gives one line and the lines come out sorted by name.
    // emplace keeps the first entry it meets. The pointers lead into cat, which outlives the map.
    std::map<std::string, const Entry *> names;
    for (auto &e : cat.shared_playlist)
        names.emplace(track_file_name(e), &e);
    for (auto &r : cat.records)
        for (auto &e : r.playlist)
            names.emplace(track_file_name(e), &e);
    std::string out;
    // Tabs and line feeds cannot occur inside the columns, because the catalogue check refuses
    // control characters in titles and credits and main stops on any problem.
    for (auto &[name, e] : names)
        out += name + "\t" + e->title + "\t" + e->credit + "\n";
    return out;
}

// Figures of the catalogue that are not rules, reported by --check.
std::vector<std::string> notes(const Catalogue &cat) {
    std::vector<std::string> n;
    std::map<std::string, int> taglines, emojis;
    int commas = 0, with_tagline = 0;
    size_t longest = 0;
    for (auto &r : cat.records) {
        if (!r.tagline.empty()) {
            with_tagline++;
            if (r.tagline.find(',') != std::string::npos)
                commas++;
            // Comparing with 2 reports a repeated tagline once, at the second edition that has it;
            // a third adds no note. The records are sorted by number, so "earlier" holds.
            if (++taglines[r.tagline] == 2)
                n.push_back("edition " + number3(r.num) + ": tagline: also the tagline of an earlier edition");
        }
        if (!r.emoji.empty())
            emojis[r.emoji]++;
        for (auto &e : r.playlist)
            longest = std::max(longest, track_file_name(e).size());
    }
    int shared = 0, most = 0;
    // k is the number of editions using one emoji. Counts of 3, 1 and 2 give shared 2 and most 3.
    for (auto &[e, k] : emojis) {
        if (k > 1)
            shared++;
        most = std::max(most, k);
    }
    n.push_back(std::to_string(commas) + " of " + std::to_string(with_tagline) + " taglines hold a comma");
    n.push_back(std::to_string(shared) + " emojis are shared, by at most " + std::to_string(most) +
                " editions each");
    n.push_back("longest track file name: " + std::to_string(longest) + " characters");
    return n;
}

// Status 2 stands for a wrong command line; a faulty catalogue or a failed build gives 1.
int usage() {
    std::fputs(
        "usage: assemble --catalogue FILE (--check | --tracks OUT.tsv | --root DIR --skins DIR --fallback URL "
        "--contact ADDR --edition N --out DIR)\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::map<std::string, std::string> opt;
    bool check = false;
    // An option other than --check takes the next argument as its value, whatever that looks like,
    // and a repeated option keeps the last one. An option at the very end has no value and leads
    // to the usage text.
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--check")
            check = true;
        else if (a.rfind("--", 0) == 0 && i + 1 < argc)
            opt[a.substr(2)] = argv[++i];
        else
            return usage();
    }
    if (!opt.count("catalogue"))
        return usage();
    try {
        Catalogue cat;
        // Any problem ends the run here, so the code below may rely on records that keep the
        // rules.
        auto problems = load_catalogue(opt["catalogue"], cat);
        if (!problems.empty()) {
            for (auto &p : problems)
                std::fprintf(stderr, "%s\n", p.c_str());
            std::fprintf(stderr, "%s: %zu problem%s\n", opt["catalogue"].c_str(), problems.size(),
                         problems.size() == 1 ? "" : "s");
            return 1;
        }
        // The tests run in a fixed order: --check wins over --tracks, and --tracks over building
        // an edition.
        if (check) {
            for (auto &n : notes(cat))
                std::printf("%s\n", n.c_str());
            std::printf("%s: %zu records, all rules kept\n", opt["catalogue"].c_str(), cat.records.size());
            return 0;
        }
        if (opt.count("tracks")) {
            write_atomic(opt["tracks"], tracks_tsv(cat));
            return 0;
        }
        for (const char *k : {"root", "skins", "fallback", "contact", "edition", "out"})
            if (!opt.count(k))
                return usage();
        Settings st{opt["root"], opt["skins"], opt["out"], opt["fallback"], opt["contact"], ""};
        st.host = fallback_host(st.fallback);
        check_contact(st.contact);
        // atoi gives 0 for text that is not a number. No record has the number 0, so the lookup
        // below then fails with a message.
        int num = std::atoi(opt["edition"].c_str());
        const Record *r = cat.find(num);
        if (!r)
            throw Failure("edition " + opt["edition"] + ": not in the catalogue");
        try {
            // Page and photo are both made and checked before the output folder is touched, so an
            // edition that fails here leaves earlier output as it was.
            std::string page = page_of(*r, st);
            fs::path jpg = st.skins / (default_skin(num) + ".jpg");
            std::string photo = read_file(jpg);
            if (photo.size() < 4 || photo.compare(0, 3, "\xFF\xD8\xFF") != 0)
                throw Failure(jpg.string() + ": not a JPEG photo");
            fs::create_directories(st.out);
            write_atomic(st.out / "page.html", page);
            write_atomic(st.out / "edition.h", edition_h(*r, page, photo, st));
        } catch (const Failure &e) {
            throw Failure("edition " + number3(num) + ": " + e.what());
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "assemble: %s\n", e.what());
        return 1;
    }
    return 0;
}
