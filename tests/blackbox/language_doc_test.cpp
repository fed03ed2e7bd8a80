// The examples of docs/language.md, compiled by zorc as a reader would paste them: every
// code block marked `zor`, and every example in the built-in tables. A block marked
// `zor fragment` is a body of statements and a block marked `zor decl` top-level
// declarations; both are compiled after the page's own `zor prelude` block, which declares
// the names they use. The page must also document every built-in of the run-time's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "builtin_list.h"
#include "run.h"

namespace {

const char* const doc_path = ZOR_SOURCE_DIR "/docs/language.md";

struct Example {
    int line = 0;      // line of the page where it starts
    std::string kind;  // "program", "fragment", "decl" or "prelude"
    std::string code;
};

// The cells of a table row (an escaped bar stays in its cell); empty for other lines.
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    if (row.rfind("| ", 0) != 0) return out;
    std::string cell;
    for (size_t i = 1; i < row.size(); i++) {
        if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
            cell += '|';
            i++;
        } else if (row[i] == '|') {
            out.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return out;
}

// A table row's last cell, when it is one piece of code in backquotes.
bool example_cell(const std::string& row, std::string& code) {
    const std::vector<std::string> c = cells(row);
    if (c.size() < 2) return false;
    std::string last = c.back();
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
        const zortest::RunResult r = zortest::run_shell(
            std::string(ZORC_BIN) + " -o " + dir.file("example.zx") + " " + dir.file("example.zs"));
        EXPECT_EQ(r.status, 0) << e.kind << ":\n" << e.code << r.out;
    }
}

// The text of the page from the heading `from` to the heading `to`.
std::string section(const std::string& page, const std::string& from, const std::string& to) {
    const size_t a = page.find("\n" + from + "\n"), b = page.find("\n" + to + "\n");
    if (a == std::string::npos || b == std::string::npos || b < a) return "";
    return page.substr(a, b - a);
}

// The names in backquotes of a cell, in order.
std::vector<std::string> quoted(const std::string& cell) {
    std::vector<std::string> names;
    const std::regex name("`([^`]+)`");
    for (std::sregex_iterator it(cell.begin(), cell.end(), name), end; it != end; ++it)
        names.push_back((*it)[1]);
    return names;
}

// The values of a cell: "1, 2, 3", "16 ... 25" (a range) or one number.
std::vector<int> values(const std::string& cell) {
    std::vector<int> v;
    const std::regex number("-?\\d+");
    for (std::sregex_iterator it(cell.begin(), cell.end(), number), end; it != end; ++it)
        v.push_back(std::stoi((*it)[0]));
    if (v.size() == 2 && cell.find("...") != std::string::npos) {
        const int first = v[0], last = v[1];
        v.clear();
        for (int k = first; k <= last; k++)
            v.push_back(k);
    }
    return v;
}

// A game that checks every constant of the page's tables against its documented value and
// exits with the number of the first that differs (0 when all agree).
TEST(LanguageDoc, ConstantsHaveTheirDocumentedValues) {
    const std::string page = zortest::read_file(doc_path);
    const std::string part = section(page, "## Constants", "## The command `zorc`");
    ASSERT_FALSE(part.empty());
    std::vector<std::pair<std::string, int>> checks;
    std::istringstream lines(part);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> c = cells(line);
        // Constant tables: name cells followed by their value cells.
        for (size_t k = 0; k + 1 < c.size(); k += 2) {
            const std::vector<std::string> names = quoted(c[k]);
            const std::vector<int> v = values(c[k + 1]);
            if (names.empty() || v.empty()) continue;
            if (names.size() == v.size()) {
                for (size_t i = 0; i < names.size(); i++)
                    checks.push_back({names[i], v[i]});
            } else if (v.size() == 1) {  // several names of one value
                for (const std::string& n : names)
                    checks.push_back({n, v[0]});
            } else if (names.size() == 2) {  // `_F1` ... `_F10`: the first and the last
                checks.push_back({names[0], v.front()});
                checks.push_back({names[1], v.back()});
            } else {
                ADD_FAILURE() << "cannot read the row: " << line << " (" << names.size()
                              << " names, " << v.size() << " values)";
            }
        }
    }
    EXPECT_GE(checks.size(), 100u);  // the table was read
    std::string game = "process main() {\n";
    for (size_t i = 0; i < checks.size(); i++)
        game += "    if (" + checks[i].first + " != " + std::to_string(checks[i].second) +
                ") exit(" + std::to_string(i + 1) + ");\n";
    game += "    exit(0);\n}\n";
    zortest::TempDir dir;
    ASSERT_TRUE(zortest::write_file(dir.file("constants.zs"), game));
    zortest::RunResult r =
        zortest::run_shell(std::string(ZORC_BIN) + " " + dir.file("constants.zs"));
    ASSERT_EQ(r.status, 0) << r.out;
    r = zortest::run_program(
        {ZOR32RUN_BIN, "--headless", "--frames", "3", "-q", dir.file("constants.zx")});
    ASSERT_GE(r.status, 0);
    ASSERT_LE(size_t(r.status), checks.size());
    EXPECT_EQ(r.status, 0) << checks[size_t(r.status) - 1].first << " is not "
                           << checks[size_t(r.status) - 1].second;
}

// Every predefined local and global the page lists is a name the compiler knows.
TEST(LanguageDoc, PredefinedNamesAreKnown) {
    const std::string page = zortest::read_file(doc_path);
    const std::string part = section(page, "## Predefined locals", "## Constants");
    ASSERT_FALSE(part.empty());
    std::string body;
    int names = 0;
    std::istringstream lines(part);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string> c = cells(line);
        if (c.empty()) continue;
        for (std::string n : quoted(c[0])) {
            if (n == "...") continue;
            // scroll[n].camera and the like: plane 0.
            const size_t index = n.find("[n]");
            if (index != std::string::npos) n.replace(index, 3, "[0]");
            body += "    n = " + n + ";\n";
            names++;
        }
    }
    EXPECT_GE(names, 75);  // the tables were read
    zortest::TempDir dir;
    ASSERT_TRUE(
        zortest::write_file(dir.file("names.zs"), "global n;\nprocess main() {\n" + body + "}\n"));
    const zortest::RunResult r =
        zortest::run_shell(std::string(ZORC_BIN) + " " + dir.file("names.zs"));
    EXPECT_EQ(r.status, 0) << r.out;
}

// Every built-in of the run-time's list has a row of its own in the reference.
TEST(LanguageDoc, DocumentsEveryBuiltIn) {
    struct Builtin {
        const char* name;
        int nargs;
    };
    static constexpr Builtin all[] = {
#define ZOR_DOC_BUILTIN(num, name, nargs, routine) {#name, nargs},
        ZOR_BUILTINS(ZOR_DOC_BUILTIN)
#undef ZOR_DOC_BUILTIN
    };
    const std::string page = zortest::read_file(doc_path);
    for (const Builtin& b : all) {
        // "| `name(a, b)` |": the row names the built-in with as many arguments as it takes.
        const std::regex row("\\n\\| `" + std::string(b.name) + "\\(([^)`]*)\\)` \\|");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(page, m, row)) << b.name << " has no row";
        const std::string args = m[1];
        const int commas = int(std::count(args.begin(), args.end(), ','));
        EXPECT_EQ(args.empty() ? 0 : commas + 1, b.nargs) << b.name << "(" << args << ")";
    }
    EXPECT_EQ(std::size(all), 78u);
}

}  // namespace
