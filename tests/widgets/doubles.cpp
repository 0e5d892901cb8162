// Stand-ins for the three catalogue helpers the widgets use, so the unit test links widgets.cpp alone.
#include "record.h"

// Upper-cases only a leading ASCII a-z, so an empty word, a digit or a multi-byte letter passes
// through unchanged; "ostrevo" becomes "Ostrevo".
std::string display_title(const Record &r) {
    std::string t = r.word;
    if (!t.empty() && t[0] >= 'a' && t[0] <= 'z')
        t[0] = static_cast<char>(t[0] - 'a' + 'A');
    return t;
}

std::string display_text(const Entry &e) {
    return e.title + " — " + e.credit;
}

// Works in one pass over the input, so the ampersand of an entity it has just written is not
// escaped a second time.
std::string html_escape(std::string_view text) {
    std::string out;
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
