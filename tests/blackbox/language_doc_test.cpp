// The examples of docs/language.md, compiled by zorc as a reader would paste them: every
// code block marked `zor`, and every example in the built-in tables. A block marked
// `zor fragment` is a body of statements and a block marked `zor decl` top-level
// declarations; both are compiled after the page's own `zor prelude` block, which declares
// the names they use. The page must also document every built-in of the run-time's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run.h"

namespace {

const char* const doc_path = ZOR_SOURCE_DIR "/docs/language.md";

struct Example {
    int line = 0;      // line of the page where it starts
    std::string kind;  // "program", "fragment", "decl" or "prelude"
    std::string code;
};

// A table row's last cell, when it is one piece of code in backquotes. "\|" is a "|".
bool example_cell(const std::string& row, std::string& code) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 0; i < row.size(); i++) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            i++;
        } else if (row[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    if (cells.size() < 3) return false;
    std::string last = cells.back();  // the cell before the closing bar
    const size_t a = last.find_first_not_of(' '), b = last.find_last_not_of(' ');
    if (a == std::string::npos) return false;
    last = last.substr(a, b - a + 1);
    if (last.size() < 3 || last.front() != '`' || last.back() != '`') return false;
    code = last.substr(1, last.size() - 2);
    return code.find('`') == std::string::npos;
}

std::vector<Example> examples(const std::string& page) {
    std::vector<Example> out;
    std::istringstream in(page);
    std::string line;
    int number = 0;
    bool in_block = false, in_tables = false;
    Example current;
    while (std::getline(in, line)) {
        number++;
        if (in_block) {
            if (line.rfind("```", 0) == 0) {
                out.push_back(current);
                in_block = false;
            } else {
                current.code += line + "\n";
            }
            continue;
        }
        if (line.rfind("```zor", 0) == 0) {
            std::string kind = line.substr(6);
            kind.erase(0, kind.find_first_not_of(' '));
            current = {number + 1, kind.empty() ? "program" : kind, ""};
            in_block = true;
        } else if (line == "<!-- examples -->") {
            in_tables = true;
        } else if (line == "<!-- end of examples -->") {
            in_tables = false;
        } else if (in_tables && line.rfind("| `", 0) == 0) {
            std::string code;
            if (example_cell(line, code)) out.push_back({number, "fragment", code + "\n"});
        }
    }
    return out;
}

// The source zorc sees for an example.
std::string program_of(const Example& e, const std::string& prelude) {
    if (e.kind == "program" || e.kind == "prelude") return e.code;
    if (e.kind == "decl") return prelude + e.code;
    return prelude + "process example() {\n" + e.code + "}\n";
}

TEST(LanguageDoc, EveryExampleCompiles) {
    const std::string page = zortest::read_file(doc_path);
    ASSERT_FALSE(page.empty());
    const std::vector<Example> all = examples(page);
    std::string prelude;
    int fragments = 0, programs = 0;
    for (const Example& e : all) {
        if (e.kind == "prelude") prelude = e.code;
        fragments += e.kind == "fragment";
        programs += e.kind == "program";
    }
    ASSERT_FALSE(prelude.empty()) << "no zor prelude block";
    // The page's first game, its built-in tables and its guide all have examples.
    EXPECT_GE(programs, 3);
    EXPECT_GE(fragments, 78);

    zortest::TempDir dir;
    for (const Example& e : all) {
        SCOPED_TRACE("docs/language.md:" + std::to_string(e.line));
        const std::string source = program_of(e, prelude);
        ASSERT_TRUE(zortest::write_file(dir.file("example.zs"), source));
        const zortest::RunResult r = zortest::run_shell(std::string(ZORC_BIN) + " -o " +
                                                        dir.file("example.zx") + " " +
                                                        dir.file("example.zs"));
        EXPECT_EQ(r.status, 0) << e.kind << ":\n" << e.code << r.out;
    }
}

// Every built-in of the run-time's table has a row of its own in the reference.
TEST(LanguageDoc, DocumentsEveryBuiltIn) {
    const std::string page = zortest::read_file(doc_path);
    const std::string table =
        zortest::read_file(ZOR_SOURCE_DIR "/src/zor1run/builtins/functions.cpp");
    const std::regex entry(R"(X\((\d+), (\w+), (\d+), \w+\))");
    int count = 0;
    for (std::sregex_iterator it(table.begin(), table.end(), entry), end; it != end; ++it) {
        const std::string name = (*it)[2];
        const int nargs = std::stoi((*it)[3]);
        count++;
        // "| `name(a, b)` |": the row names the built-in with as many arguments as it takes.
        const std::regex row("\\n\\| `" + name + "\\(([^)`]*)\\)` \\|");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(page, m, row)) << name << " has no row";
        const std::string args = m[1];
        const int commas = int(std::count(args.begin(), args.end(), ','));
        EXPECT_EQ(args.empty() ? 0 : commas + 1, nargs) << name << "(" << args << ")";
    }
    EXPECT_EQ(count, 78);
}

}  // namespace
