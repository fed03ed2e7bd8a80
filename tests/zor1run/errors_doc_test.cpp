// docs/errors.md against the run-time's own tables: every game error and fatal error, its
// message as the system writes it and its English meaning, so that neither can drift.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "run.h"

namespace {

// Splits one markdown table row into trimmed cells. substr(1) drops the leading '|', so "| 101 |
// msg | meaning |" gives {"101", "msg", "meaning"}. The trailing '|' adds no empty cell because
// getline fails once the stream is exhausted. A cell of only spaces becomes "".
std::vector<std::string> cells(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row.substr(1));
    std::string cell;
    while (std::getline(in, cell, '|')) {
        const size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        out.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
    }
    return out;
}

TEST(ErrorsDoc, TablesMatchTheRunTime) {
    const std::string doc = zortest::read_file(std::string(ZOR_SOURCE_DIR) + "/docs/errors.md");
    ASSERT_FALSE(doc.empty());
    std::map<int, std::vector<std::string>> game, fatal;
    std::stringstream lines(doc);
    std::string line, section;
    while (std::getline(lines, line)) {
        if (line.rfind("## ", 0) == 0) section = line;
        // Header and separator rows ("| Code |", "|---|") are skipped because their third
        // character is not a digit. Data rows are filed under the last "## " heading seen, and any
        // section other than "## Game errors" counts as fatal.
        if (line.size() < 3 || line[0] != '|' || !std::isdigit(uint8_t(line[2]))) continue;
        std::vector<std::string> c = cells(line);
        (section == "## Game errors" ? game : fatal)[std::stoi(c[0])] = c;
    }
    // 56 is the count of 100..155 inclusive, so with the loop below each game error appears
    // exactly once and no extra rows exist.
    ASSERT_EQ(game.size(), 56u);
    for (int num = 100; num <= 155; num++) {
        SCOPED_TRACE(num);
        ASSERT_EQ(game.count(num), 1u);
        EXPECT_EQ(game[num][1], error_utf8(num));
        EXPECT_EQ(game[num][2], error_meaning(num));
        EXPECT_FALSE(game[num][3].empty());  // raised by
    }
    ASSERT_EQ(fatal.size(), 6u);
    for (int code = 1; code <= 6; code++) {
        SCOPED_TRACE(code);
        EXPECT_EQ(fatal[code][1], fatal_text(code));
        EXPECT_EQ(fatal[code][2], fatal_meaning(code));
    }
}

}  // namespace
