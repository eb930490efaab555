/*
 * Answers protocol lines the way the simulated board would. Handle takes one received line and
 * lets the calibration handler claim it first. Otherwise it routes the line to a query (ends in
 * "?"), a setting (holds "=") or a bare command. Settings land in working_, a copy of one of the
 * eight stored tables: SAVE writes it back, while RESTORE, a change of table and PowerUp reload
 * it, so unsaved edits live only in working_. Which words are accepted depends on the firmware:
 * its version value gates the on-screen display words, and its major number picks the older or
 * newer sequence words.
 */
#include "Board.h"
#include "Calibration.h"
#include "Grammar.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zr4sim {

namespace {

// Where the converter words carry the input's scan type: the input and the value's place.
struct TypeField {
    const char* word;
    std::size_t input;
    std::size_t place;
};
// The scan type is the first value of ADCA and the video lines but the fourth of the DVI lines.
// ADCA, DVIA and VIDA all share input 0, so a line of any one of them changes what the others
// report.
constexpr TypeField kTypeFields[] = {
    {"ADCA", 0, 0}, {"DVIA", 0, 3}, {"VIDA", 0, 0}, {"DVIB", 1, 3}, {"VIDB", 1, 0},
};

const TypeField* FindTypeField(const std::string& upper) {
    for (const auto& t : kTypeFields)
        if (upper == t.word)
            return &t;
    return nullptr;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Empty text is not a number here, so an empty major or minor part makes Firmware::Parse fail.
bool AllDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Join(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty())
            out += ' ';
        out += w;
    }
    return out;
}

// A byte as the board writes it in its status: two upper-case hexadecimal digits.
std::string Hex(int value) {
    // Sixteen bytes hold any unsigned value in hexadecimal. Values above 255 would print more than
    // two digits; Firmware::Parse keeps those out by capping both numbers at 255.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(value));
    return buf;
}

// The values of a setting line as written, without the blanks that follow the "=".
std::string AsWritten(const std::string& values) {
    // Only leading blanks go. Trailing blanks and the spacing between values are kept, so a query
    // returns the line much as it was sent.
    std::size_t p = 0;
    while (p < values.size() && IsBlank(values[p]))
        ++p;
    return values.substr(p);
}

// Which firmware knows a word.
enum class Need { Always, Osd, OsdNew, Older, Newer };

struct SingleWord {
    const char* word;
    // The fewest words Set accepts for the word; any extra values are stored as sent.
    int minValues;
    Need need;
};

// Words whose settings travel as one line of values.
constexpr SingleWord kSingleWords[] = {
    {"ICA", 12, Need::Always},      {"ADCA", 10, Need::Always},    {"DVIA", 3, Need::Always},
    {"DVIB", 3, Need::Always},      {"VIDA", 2, Need::Always},     {"VIDB", 2, Need::Always},
    {"VIDI", 2, Need::Always},      {"RGBA", 9, Need::Always},     {"NVMA", 4, Need::Always},
    {"ADJA", 4, Need::Always},      {"ADJB", 4, Need::Always},     {"IBDA", 1, Need::Always},
    {"ADCPHASEA", 1, Need::Always}, {"OTIME", 10, Need::Always},   {"OCSYNC", 5, Need::Always},
    {"OSYNC", 2, Need::Always},     {"OFORM", 3, Need::Always},    {"SCPA", 13, Need::Always},
    {"VLST", 3, Need::Always},      {"CTRST", 1, Need::Always},    {"BRGHT", 1, Need::Always},
    {"OSDOPT1", 11, Need::Osd},     {"OSDOPT2", 11, Need::OsdNew}, {"OSDOPT3", 11, Need::OsdNew},
};

struct SequenceWord {
    const char* word;
    int sequence;
    Need need;
};

// Sequences 2 and 3 are shared: older firmware knows them as BLPU/BLPD and newer firmware as
// VIDG/VIDL. WordKnown admits only one pair for a given firmware.
constexpr SequenceWord kSequenceWords[] = {
    {"PNPU", 0, Need::Always}, {"PNPD", 1, Need::Always}, {"BLPU", 2, Need::Older},
    {"VIDG", 2, Need::Newer},  {"BLPD", 3, Need::Older},  {"VIDL", 3, Need::Newer},
};

const SingleWord* FindSingle(const std::string& upper) {
    for (const auto& w : kSingleWords)
        if (upper == w.word)
            return &w;
    return nullptr;
}

const SequenceWord* FindSequence(const std::string& upper) {
    for (const auto& w : kSequenceWords)
        if (upper == w.word)
            return &w;
    return nullptr;
}

// Returns 0 for any word that is not an OSD text word, so the result doubles as a test; 1..3 picks
// the message.
int OsdTextMessage(const std::string& upper) {
    if (upper == "OSD1")
        return 1;
    if (upper == "OSD2")
        return 2;
    if (upper == "OSD3")
        return 3;
    return 0;
}

// Every refusal comes back as one line beginning with ERROR, with the error flag set.
Board::Reply Error(const std::string& why) {
    return {{"ERROR " + why}, true};
}

} // namespace

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    // Only space and tab separate words, and runs of them collapse. Any other character, a
    // carriage return included, stays part of a word.
    for (char c : text) {
        if (IsBlank(c)) {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Example: "f" and "0F" both give 15, while "100" and "" give -1. The length check keeps strtol's
// result within 0..255.
int HexByte(const std::string& text) {
    if (text.empty() || text.size() > 2 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return -1;
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 16));
}

bool Firmware::Parse(const std::string& text, Firmware& out) {
    // The text is split at the first dot. A second dot leaves a dot in the minor part, which
    // AllDigits rejects.
    const auto dot = text.find('.');
    if (dot == std::string::npos)
        return false;
    const std::string ma = text.substr(0, dot), mi = text.substr(dot + 1);
    // At most three digits each keeps atoi in range. The 255 cap is checked only after out is
    // written, so out may hold the refused numbers when false comes back.
    if (!AllDigits(ma) || !AllDigits(mi) || ma.size() > 3 || mi.size() > 3)
        return false;
    out.major = std::atoi(ma.c_str());
    out.minor = std::atoi(mi.c_str());
    return out.major <= 255 && out.minor <= 255;
}

double Firmware::Value() const {
    // The minor number is read as the digits after the point: 3.12 is 3 + 12/100.
    double scale = 10;
    // Example: minor 5 stops at scale 10 (3.5), minor 12 at 100 (3.12), minor 0 at 10 (3.0).
    // Leading zeros are not kept, so "3.05" parses to the same value as "3.5".
    while (scale <= minor)
        scale *= 10;
    return major + minor / scale;
}

std::string Firmware::Text() const {
    return std::to_string(major) + "." + std::to_string(minor);
}

Board::Settings Board::Defaults() {
    // A new board holds what the configuration program's defaults would send.
    Settings s;
    s.words = {
        {"ICA", "0 0 1 0 0 0 0 1 0 1 1 ADC"},
        {"ADCA", "PROG DSS 1 4 0 0 0 0 0 0 0"},
        {"DVIA", "0 1 0 PROG"},
        {"VIDA", "PROG 1 COMPOSITE1 NTSC 128 1.063 1.0 0 0"},
        {"RGBA", "0 0 0 1 1 1 0 0 0"},
        {"NVMA", "1 1 1 1"},
        {"ADJA", "0 0 1 0"},
        {"OTIME", "0 0 1 0 0 0 1 0 1 1 0 PROG"},
        {"OCSYNC", "1S1E 0 0 0 0"},
        {"OSYNC", "CLOCK 0"},
        {"OFORM", "PARALLEL 0 0 0 0 0 0"},
        {"SCPA", "0 0 400 400 0 0 400 400 0 0 0 0 0"},
        {"VLST", "0 0 0 0 0 0"},
        {"CTRST", "NONE"},
        {"BRGHT", "NONE"},
        {"OSDOPT1", "0 0 0 0 1 255 255 255 0 0 0 0"},
        {"OSDOPT2", "0 0 0 0 1 255 255 255 0 0 0 0"},
        {"OSDOPT3", "0 0 0 0 1 255 255 255 0 0 0 0"},
    };
    // The second input and the VIDI line start from copies of input A's lines rather than from
    // defaults of their own.
    s.words["DVIB"] = s.words["DVIA"];
    s.words["VIDB"] = s.words["VIDA"];
    s.words["VIDI"] = s.words["VIDA"];
    return s;
}

Board::Board(Firmware firmware) : firmware_(firmware) {
    // All eight tables are built for the firmware's style of sequences, and the board starts on
    // table 0 with that table loaded.
    for (int t = 0; t < 8; ++t)
        stored_[static_cast<std::size_t>(t)] = StartingTable(t, NewerStyle());
    working_ = stored_[0];
    edid = StartingEdid();
}

void Board::PowerUp() {
    // Values outside 0..7, including the default -1, leave table_ as it was; the auto choice is
    // kept either way.
    if (powerOnTable >= 0 && powerOnTable <= 7)
        table_ = powerOnTable;
    working_ = stored_[static_cast<std::size_t>(table_)];
    applied_ = false;
}

bool Board::WordKnown(const std::string& upper) const {
    Need need = Need::Always;
    // Lookup order is single-line words, then sequence words, then OSD text words. Any other word
    // is known only if it is STATUS, MEAS2, MEAS or TABLE, and then on every firmware.
    if (const auto* s = FindSingle(upper))
        need = s->need;
    else if (const auto* q = FindSequence(upper))
        need = q->need;
    else if (int m = OsdTextMessage(upper))
        need = m == 1 ? Need::Osd : Need::OsdNew;
    else
        return upper == "STATUS" || upper == "MEAS2" || upper == "MEAS" || upper == "TABLE";
    // Example: firmware 3.12 gives 3.12 < 3.6, so no OSD word is known. Firmware 5.0 knows OSDOPT1
    // and OSD1 but not OSDOPT2 or OSD2, and still uses BLPU/BLPD because its major number is below
    // 6.
    const bool osd = firmware_.Value() >= 3.6;
    const bool newer = NewerStyle();
    switch (need) {
    case Need::Always:
        return true;
    case Need::Osd:
        return osd;
    case Need::OsdNew:
        return osd && newer;
    case Need::Older:
        return !newer;
    case Need::Newer:
        return newer;
    }
    return false;
}

Board::Reply Board::Handle(const std::string& line) {
    // A line with no words, empty or blank, gets an empty reply without the error flag, so nothing
    // is sent back.
    if (Words(line).empty())
        return {};
    std::size_t p = 0;
    while (p < line.size() && !IsBlank(line[p]))
        ++p;
    // The prefix is compared without regard to case. Everything before the first blank counts, so
    // "ZR4X" is refused.
    if (Upper(line.substr(0, p)) != "ZR4")
        return Error("Unknown command");
    while (p < line.size() && IsBlank(line[p]))
        ++p;
    const std::string rest = line.substr(p);
    // Calibration words are tried before the split on "=" and "?", so they take their arguments as
    // plain words. HandleCalibration returns false for everything else, leaving this reply unused.
    if (Reply calibration; HandleCalibration(*this, rest, calibration))
        return calibration;
    const auto eq = rest.find('=');
    // Without "=", trailing blanks are dropped, so "ZR4 STATUS? " still counts as a query. The
    // word reaches Query in its received case and Command upper-cased.
    if (eq == std::string::npos) {
        std::string word = rest;
        while (!word.empty() && IsBlank(word.back()))
            word.pop_back();
        if (!word.empty() && word.back() == '?')
            return Query(word.substr(0, word.size() - 1));
        return Command(Upper(word));
    }
    // The word before "=" is upper-cased. The values go on unchanged so that Set can store their
    // spacing as written.
    return Set(Upper(rest.substr(0, eq)), rest.substr(eq + 1));
}

Board::Reply Board::Command(const std::string& word) {
    // The word arrives upper-cased and may hold several words; WGT is the only command here that
    // takes arguments.
    if (const auto w = Words(word); w.size() > 1 && w[0] == "WGT")
        return WriteGain(w);
    if (word == "EXT")
        return {};
    if (word == "APPLY") {
        applied_ = true;
        return {};
    }
    if (word == "SAVE") {
        // SAVE and RESTORE act only on the current table. With the auto choice on, table_ is still
        // the last table chosen by number.
        stored_[static_cast<std::size_t>(table_)] = working_;
        return {};
    }
    if (word == "RESTORE") {
        working_ = stored_[static_cast<std::size_t>(table_)];
        applied_ = false;
        return {};
    }
    for (int input = 0; input < 2; ++input) {
        const std::string letter = input == 0 ? "A" : "B";
        if (word == "IBD" + letter) {
            // The board captures with what it detected from then on; the phase stays.
            const std::string found = boundary[static_cast<std::size_t>(input)];
            auto& adj = working_.words["ADJ" + letter];
            const auto was = Words(adj);
            // The detected values replace the ADJ line's first three, and its fourth value, the
            // phase, is kept or becomes 0. Example: ADJA "0 0 1 37" with boundary "4 -2 1" becomes
            // "4 -2 1 37".
            adj = Join(Words(found)) + " " + (was.size() >= 4 ? was[3] : "0");
            working_.adjusted = true;
            return {{word + "= " + found}};
        }
        if (word == "SUMDIFF" + letter) {
            const auto it = working_.words.find("ADJ" + letter);
            const auto w = Words(it == working_.words.end() ? "" : it->second);
            // The phase indexes sumDiff. A missing line or phase reads as 0 and anything outside
            // 0..511 is clamped, so a phase of 600 reports sumDiff[511].
            int phase = w.size() >= 4 ? std::atoi(w[3].c_str()) : 0;
            phase = std::clamp(phase, 0, 511);
            return {{word + "= " + std::to_string(sumDiff[static_cast<std::size_t>(phase)])}};
        }
    }
    return Error("Unknown command");
}

// "WGT tt ss f1 f2 l1 l2 g1 g2": table (decimal), step, first and last input codes and the
// 10-bit gain, each code as two hexadecimal pairs.
Board::Reply Board::WriteGain(const std::vector<std::string>& w) {
    // Example: "WGT 2 0F 00 10 0F FF 03 FF" gives table 2, step 15, first 0x0010 = 16, last 0x0FFF
    // = 4095 and gain 0x03FF = 1023, all in range. Step 0x10 would be refused because table 2 has
    // only 16 steps.
    if (w.size() != 9)
        return Error("Invalid gain table line");
    auto hex = [](const std::string& s, int& out) {
        // Each field needs exactly two hexadecimal digits, unlike HexByte, which also takes one.
        if (s.size() != 2 || !std::isxdigit(static_cast<unsigned char>(s[0])) ||
            !std::isxdigit(static_cast<unsigned char>(s[1])))
            return false;
        out = static_cast<int>(std::strtol(s.c_str(), nullptr, 16));
        return true;
    };
    int v[8];
    if (!AllDigits(w[1]))
        return Error("Invalid gain table line");
    v[0] = std::atoi(w[1].c_str());
    for (int i = 1; i < 8; ++i)
        if (!hex(w[static_cast<std::size_t>(i + 1)], v[i]))
            return Error("Invalid gain table line");
    const int table = v[0], step = v[1], first = v[2] * 256 + v[3], last = v[4] * 256 + v[5],
              gain = v[6] * 256 + v[7];
    const int steps = table == 2 ? 16 : 32;
    // The first and last codes are only checked for order and range; only the gain is stored.
    // Tables 1 and 3 take steps 0..31, table 2 takes steps 0..15.
    if (table < 1 || table > 3 || step >= steps || first > last || last > 4095 || gain > 1023)
        return Error("Invalid gain table line");
    gainTables[static_cast<std::size_t>(table - 1)][static_cast<std::size_t>(step)] = gain;
    return {};
}

Board::Reply Board::Set(const std::string& word, const std::string& values) {
    if (word == "TABLE") {
        const auto w = Words(values);
        if (w.size() == 1 && Upper(w[0]) == "AUTO") {
            // Choosing the table by the input came with firmware 3.0.
            if (firmware_.major < 3)
                return Error("Unknown command");
            auto_ = true;
            return {};
        }
        // The table must be a single decimal word no greater than 7; AllDigits keeps out signs and
        // every other character.
        if (w.size() != 1 || !AllDigits(w[0]) || std::atoi(w[0].c_str()) > 7)
            return Error("Invalid table");
        const int t = std::atoi(w[0].c_str());
        // A numbered choice turns the auto choice off even when t is the current table.
        auto_ = false;
        // Selecting the table already in use keeps what was sent to it and not yet saved.
        if (t != table_) {
            table_ = t;
            working_ = stored_[static_cast<std::size_t>(t)];
        }
        return {};
    }
    // Every other word must be known to this firmware and must pass CheckValues; a non-empty
    // result from CheckValues is sent as the error text.
    if (!WordKnown(word))
        return Error("Unknown command");
    if (const std::string why = CheckValues(word, values); !why.empty())
        return Error(why);

    if (const auto* s = FindSingle(word)) {
        const auto w = Words(values);
        // Only a minimum is checked here; extra values stay in the stored line.
        if (static_cast<int>(w.size()) < s->minValues)
            return Error("Missing values");
        working_.words[word] = AsWritten(values);
        // A converter or video line also sets the input's one scan type, which Query then shows in
        // every line that carries it.
        if (const auto* t = FindTypeField(word); t && w.size() > t->place)
            working_.inputType[t->input] = w[t->place];
        if (word == "ADJA" || word == "ADJB")
            working_.adjusted = true;
        return {};
    }

    if (const auto* q = FindSequence(word)) {
        const auto w = Words(values);
        // StepIndex(w[0]) picks the step, w[1] is the action and w[2] its parameter. CLEAR and
        // FIELD take no parameter. The whole line is kept so that a query returns it as sent.
        const std::string action = Upper(w[1]);
        Step st{action, action == "CLEAR" || action == "FIELD" ? "" : Upper(w[2]), AsWritten(values)};
        working_.sequences[static_cast<std::size_t>(q->sequence)][static_cast<std::size_t>(StepIndex(w[0]))] =
            st;
        return {};
    }

    if (const int m = OsdTextMessage(word)) {
        // The text is everything after the line number and the one separator that follows it.
        const std::string number = Words(values)[0];
        // Example: values " 2 HELLO WORLD" give number "2", found at 1, so e is 2 and the text
        // from 3 on is "HELLO WORLD". The first match is always the number itself, since only
        // blanks can precede it.
        const std::size_t e = values.find(number) + number.size();
        const int line = StepIndex(number);
        if (line < 0 || line > 2)
            return Error("Invalid text line");
        working_.osdText[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(line)] =
            values.substr(e + 1);
        return {};
    }
    return Error("Unknown command");
}

Board::Reply Board::Query(const std::string& rawWord) const {
    const std::string word = Upper(rawWord);
    // An empty word comes from "ZR4 ?" and is refused like an unknown one.
    if (word.empty() || !WordKnown(word))
        return Error("Unknown command");
    if (word == "STATUS")
        return {{Status()}};
    if (word == "MEAS2")
        return {{!meas2.empty() ? meas2 : Meas2Reply(source, ProgrammedTotal())}};
    if (word == "MEAS")
        return {{!meas.empty() ? meas : MeasReply(source, ProgrammedTotal())}};
    if (word == "TABLE")
        return {{auto_ ? "AUTO" : std::to_string(table_)}};
    if (FindSingle(word)) {
        const auto it = working_.words.find(word);
        // A word never set reads back as an empty line.
        const std::string values = it == working_.words.end() ? "" : it->second;
        if (const auto* t = FindTypeField(word)) {
            // One scan type per input: the last converter line that carried it decides.
            auto w = Words(values);
            // A line that already agrees is returned as written. Otherwise it is rebuilt with
            // single blanks, the input's type is put in place, and empty words pad a line that is
            // too short. Example: if a DVIA line last carried X as its fourth value, the default
            // ADCA reads back "X DSS 1 4 0 0 0 0 0 0 0".
            if (w.size() > t->place && w[t->place] == working_.inputType[t->input])
                return {{values}};
            if (w.size() <= t->place)
                w.resize(t->place + 1);
            w[t->place] = working_.inputType[t->input];
            return {{Join(w)}};
        }
        return {{values}};
    }
    if (const auto* q = FindSequence(word)) {
        Reply r;
        const auto& seq = working_.sequences[static_cast<std::size_t>(q->sequence)];
        // Steps are listed from 1 up to the first unset or CLEAR step. An unset step is reported
        // as "k CLEAR" and a CLEAR step by its own text; twelve set steps end without any CLEAR
        // line.
        for (int k = 1; k <= 12; ++k) {
            const Step& st = seq[static_cast<std::size_t>(k - 1)];
            if (st.action.empty() || st.action == "CLEAR") {
                r.lines.push_back(st.action == "CLEAR" ? st.text : std::to_string(k) + " CLEAR");
                break;
            }
            // A step without text as written is rebuilt from its action and parameter; FIELD has
            // no parameter.
            r.lines.push_back(!st.text.empty() ? st.text
                                               : std::to_string(k) + " " + st.action +
                                                     (st.action == "FIELD" ? "" : " " + st.param));
        }
        return r;
    }
    if (const int m = OsdTextMessage(word)) {
        const auto& t = working_.osdText[static_cast<std::size_t>(m - 1)];
        // All three lines are sent, empty ones included.
        return {{t[0], t[1], t[2]}};
    }
    return Error("Unknown command");
}

int Board::ProgrammedTotal() const {
    const auto it = working_.words.find("ICA");
    const auto w = Words(it == working_.words.end() ? "" : it->second);
    // IsNumber and NumberOf decide whether the second ICA value counts as the total. The total is
    // rounded, and anything outside 1..65535 gives 0. Example: "0 1688.4 ..." gives 1688, while
    // the default's "0" gives 0.
    if (w.size() < 2 || !IsNumber(w[1]))
        return 0;
    const double total = NumberOf(w[1]);
    return total >= 1 && total <= 65535 ? static_cast<int>(std::lround(total)) : 0;
}

std::string Board::Status() const {
    // Example: firmware 6.13, the default identity, table 0, no auto choice and no adjustment give
    // "06 0D 3 1A 0 0 0 11 00 00 F0". The table field is decimal with 8 added for the auto choice,
    // so table 2 under AUTO reports 10.
    std::string s = Hex(firmware_.major) + " " + Hex(firmware_.minor) + " " + identity_.fpgaRevision + " " +
                    identity_.fpgaMinor + " " + std::to_string(table_ | (auto_ ? 8 : 0)) + " " +
                    identity_.boardState + " " + (working_.adjusted ? "1" : "0");
    // With reportConfigBytes off, the status ends after the adjusted flag, seven fields in all.
    if (identity_.reportConfigBytes)
        for (const auto& c : identity_.configBytes)
            s += " " + c;
    return s;
}

} // namespace zr4sim
