// Installing: the manual pages against the usage texts, the installed tree, and the Debian
// package (its files, its dependencies, and a game run from the unpacked package).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../shared/run/tool_support.h"
#include "run.h"

namespace fs = std::filesystem;

namespace {

// The options a usage text names: every "-x" and "--word" it holds, and for a command with
// sub-commands, the sub-command names.
std::set<std::string> options_in(const std::string& usage, const std::string& program) {
    // An option begins at the start of the text or after a space, '[', '|' or ',', then one or two
    // dashes and a letter, so "[--frames n]" yields "--frames" and "-q," yields "-q", while the
    // dash inside "out-of-range" is skipped because a letter precedes it.
    std::set<std::string> found;
    const std::regex option(R"((^|[\s\[|,])(--?[A-Za-z][A-Za-z-]*))");
    for (std::sregex_iterator i(usage.begin(), usage.end(), option), end; i != end; ++i)
        found.insert((*i)[2]);
    // A sub-command is the word after the program's own name at the start of a line, e.g. "
    // zorpack add file" adds "add"; the trailing space in the pattern means a name ending the line
    // is not taken.
    const std::regex sub("(^|\\n)\\s*" + program + " ([a-z]+) ");
    for (std::sregex_iterator i(usage.begin(), usage.end(), sub), end; i != end; ++i)
        found.insert((*i)[2]);
    return found;
}

// A manual page's source with the escapes that matter here undone ("\-" is "-").
std::string man_text(const std::string& path) {
    std::string text = zortest::read_file(path);
    std::string out;
    // Only the backslash is dropped and the dash kept, so the page's "\-\-frames" becomes
    // "--frames" and compares directly with the usage text.
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
        out += text[i];
    }
    return out;
}

TEST(Install, EveryOptionOfTheUsageIsInTheManualPage) {
    struct Case {
        const char* program;
        std::string binary;
        const char* page;
    } cases[] = {
        {"zor32run", ZOR32RUN_BIN, "zor32run.6"},
        {"zorasm", ZORASM_BIN, "zorasm.1"},
        {"zorgfx", ZORGFX_BIN, "zorgfx.1"},
        {"zorpack", ZORPACK_BIN, "zorpack.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Only the standard output of --help is read; its exit status is not checked, so the
        // options come from whatever text it prints.
        const std::string usage = zortest::run_shell(c.binary + " --help").out;
        const std::string page = man_text(std::string(ZOR_SOURCE_DIR) + "/docs/man/" + c.page);
        ASSERT_FALSE(page.empty());
        const std::set<std::string> options = options_in(usage, c.program);
        // The check fails only when nothing was found for a program other than zorpack; zorpack
        // may yield an empty set.
        EXPECT_FALSE(options.empty() && std::string(c.program) != "zorpack") << usage;
        // The search is a plain substring match, so a short option such as "-q" also counts as
        // present inside any longer word of the page that contains it.
        for (const std::string& o : options)
            EXPECT_NE(page.find(o), std::string::npos) << o << " is missing from " << c.page;
    }
}

// Paths are made relative to `root`, e.g. "bin/zorasm", so the same list can be checked against a
// `cmake --install` prefix and against the package's "usr" tree.
std::vector<std::string> files_under(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

// Paths relative to the install prefix; both install tests require each one, and extra files are
// allowed.
const std::vector<std::string> installed = {
    "bin/zor32run",
    "bin/zorasm",
    "bin/zorgfx",
    "bin/zorpack",
    "include/zor32run/zorplugin.h",
    "games/gemchase",
    "games/hillrun",
    "games/rocket",
    "share/doc/zor32run/README.md",
    "share/doc/zor32run/changelog.gz",
    "share/doc/zor32run/copyright",
    "share/games/zor32run/examples/family.zx",
    "share/man/man1/zorasm.1.gz",
    "share/man/man1/zorgfx.1.gz",
    "share/man/man1/zorpack.1.gz",
    "share/man/man6/gemchase.6.gz",
    "share/man/man6/hillrun.6.gz",
    "share/man/man6/rocket.6.gz",
    "share/man/man6/zor32run.6.gz",
};

TEST(Install, InstallsTheCommandsPagesDocsAndExamples) {
    zortest::TempDir dir;
    const zortest::RunResult r = zortest::run_shell(std::string("cmake --install ") +
                                                    ZOR_BUILD_DIR + " --prefix " + dir.path());
    // The prefix comes from the temporary directory, so nothing outside it is written.
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> files = files_under(dir.path());
    for (const std::string& f : installed)
        EXPECT_TRUE(std::count(files.begin(), files.end(), f)) << f << " not installed";
    // Only these three files are checked for the owner's execute bit.
    for (const char* program : {"bin/zor32run", "bin/zorasm", "games/gemchase"})
        EXPECT_TRUE((fs::status(dir.file(program)).permissions() & fs::perms::owner_exec) !=
                    fs::perms::none)
            << program;
}

TEST(Install, DebianPackageHoldsItsFilesAndRunsAGame) {
    // A missing packaging tool skips the whole test rather than failing it.
    for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
        if (!zortest::have_tool(tool)) GTEST_SKIP() << tool << " not installed";
    zortest::TempDir dir;
    zortest::RunResult r =
        zortest::run_shell(std::string("cd ") + dir.path() + " && cpack -G DEB --config " +
                           ZOR_BUILD_DIR + "/CPackConfig.cmake -B " + dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::string deb;
    // If several .deb files appear, the last one the directory iteration yields is used.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << r.out;

    // The Depends field is searched by substring, so versioned or alternative entries still match;
    // any "-dev" anywhere fails the test.
    const std::string depends = zortest::run_shell("dpkg-deb -f " + deb + " Depends").out;
    for (const char* needed : {"libsdl1.2debian", "libminizip1", "libc6"})
        EXPECT_NE(depends.find(needed), std::string::npos) << depends;
    EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;
    // `dpkg-deb -f` ends the field with a newline, hence "zor32run\n".
    EXPECT_EQ(zortest::run_shell("dpkg-deb -f " + deb + " Package").out, "zor32run\n");

    r = zortest::run_shell("dpkg-deb -x " + deb + " " + dir.file("root"));
    ASSERT_EQ(r.status, 0) << r.out;
    // The package puts its files under "usr", so listing from there gives the same relative paths
    // as a prefix install.
    const std::vector<std::string> files = files_under(dir.file("root/usr"));
    for (const std::string& f : installed)
        EXPECT_TRUE(std::count(files.begin(), files.end(), f)) << f << " not in the package";

    r = zortest::run_program({dir.file("root/usr/bin/zor32run"), "--headless", "--no-splash",
                              "--frames", "20",
                              dir.file("root/usr/share/games/zor32run/examples/family.zx")},
                             dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    r = zortest::run_program(
        {dir.file("root/usr/games/gemchase"), "-q", "--headless", "--no-splash", "--frames", "20"},
        dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");  // quiet, and nothing went wrong

    // The manual pages are gzip files that man reads.
    r = zortest::run_shell("gzip -dc " + dir.file("root/usr/share/man/man6/zor32run.6.gz"));
    EXPECT_EQ(r.status, 0);
    // An rfind at position 0 returning 0 means the text starts with the manual page's title line.
    EXPECT_EQ(r.out.rfind(".TH ZOR32RUN 6", 0), 0u) << r.out.substr(0, 80);

    // Debian's policy checker finds no error (its warnings are allowed).
    if (!zortest::have_tool("lintian")) GTEST_SKIP() << "lintian not installed";
    // Standard error is merged so lintian's tags land in `out`; lines starting with "E: " are its
    // errors.
    r = zortest::run_shell("lintian --no-cfg --tag-display-limit 0 " + deb + " 2>&1");
    EXPECT_EQ(r.out.find("E: "), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
