/*
 * Builds a flat catalogue of every property element listed by clsQYModuleProperties::Properties()
 * and uses it to read a whole module into strings and compare two such readings. ParseAndDiff
 * takes a snapshot, runs ParseReply on the line, takes another and diffs them, checking any
 * ZrError it catches; RunParseCases repeats that on a new module for each case. Snapshot and Diff
 * both walk Elements() in its one fixed order, so index k of any snapshot always names the same
 * element. ReadFixtureLines reads fixture files and is independent of the rest.
 */
#include "engine/EngineTestSupport.h"

#include "engine/ParseReply.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace zr4::test {

namespace {

// One readable element: the property name, its indices (0 where a dimension is absent) and the
// label Diff reports it under.
struct Element {
    std::string name;
    int i, j;
    std::string label;
};

// Built once on the first call and shared afterwards, so every snapshot uses the same order; size1
// 0 means a scalar and size2 0 a single index, while size1 3 with size2 2 gives six entries,
// Name(0,0), Name(0,1) up to Name(2,1), with j varying fastest.
const std::vector<Element>& Elements() {
    static const std::vector<Element> all = [] {
        std::vector<Element> v;
        for (const auto& p : clsQYModuleProperties::Properties()) {
            if (p.size1 == 0) {
                v.push_back({p.name, 0, 0, p.name});
            } else if (p.size2 == 0) {
                for (int i = 0; i < p.size1; ++i)
                    v.push_back({p.name, i, 0, std::string(p.name) + "(" + std::to_string(i) + ")"});
            } else {
                for (int i = 0; i < p.size1; ++i)
                    for (int j = 0; j < p.size2; ++j)
                        v.push_back(
                            {p.name, i, j,
                             std::string(p.name) + "(" + std::to_string(i) + "," + std::to_string(j) + ")"});
            }
        }
        return v;
    }();
    return all;
}

} // namespace

std::vector<std::string> Snapshot(const clsQYModuleProperties& m) {
    std::vector<std::string> values;
    values.reserve(Elements().size());
    for (const Element& e : Elements()) {
        // A failing read is stored as text instead of ending the snapshot, so a read that starts
        // or stops failing also shows up as a change.
        try {
            values.push_back(m.Get(e.name, e.i, e.j));
        } catch (const ZrError& err) {
            values.push_back("<error " + std::to_string(err.number()) + ">");
        }
    }
    return values;
}

// Both vectors must come from Snapshot: positions are matched with Elements() and not checked
// against its size.
Changes Diff(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    Changes changes;
    for (std::size_t k = 0; k < Elements().size(); ++k)
        if (before[k] != after[k])
            changes[Elements()[k].label] = after[k];
    return changes;
}

ParseOutcome ParseAndDiff(clsQYModuleProperties& m, const std::string& line) {
    ParseOutcome outcome;
    auto before = Snapshot(m);
    try {
        ParseReply(line, m);
    } catch (const ZrError& e) {
        // The refusal is recorded, yet the diff below still runs, so anything the line changed
        // before it was refused appears in the outcome.
        outcome.refused = true;
        EXPECT_EQ(e.number(), ErrInvalidLine) << line;
        EXPECT_EQ(e.description(), "Invalide Line:  " + line);
    }
    outcome.changes = Diff(before, Snapshot(m));
    return outcome;
}

void RunParseCases(const std::vector<ParseCase>& cases, void (*setup)(clsQYModuleProperties&)) {
    for (const ParseCase& c : cases) {
        // Each case gets its own module, so no case sees what an earlier one changed.
        clsQYModuleProperties m;
        if (setup)
            setup(m);
        ParseOutcome got = ParseAndDiff(m, c.line);
        EXPECT_EQ(got.refused, c.refused) << '"' << c.line << '"';
        EXPECT_EQ(got.changes, c.changes) << '"' << c.line << '"';
    }
}

std::vector<std::string> ReadFixtureLines(const std::string& relativePath) {
    // Binary mode keeps any CR bytes at the ends of lines; a missing file only fails this
    // expectation and then yields no lines.
    std::ifstream in(std::string(ZR4_FIXTURES_DIR) + "/" + relativePath, std::ios::binary);
    EXPECT_TRUE(in) << relativePath;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A trailing LF leaves start at text.size(), so no empty last piece is made, while inner blank
    // lines stay: "a\nb\n" gives {"a","b"} and "a\n\nb" gives {"a","","b"}.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace zr4::test
