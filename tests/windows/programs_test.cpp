// The Windows programs through pipes, as a script or the menu runs them:
// answers end in "\r\n" as Windows writes them (or in "\n"), the menu hands
// its command lines to the interpreter that COMSPEC names and finds the
// programs beside itself, and nothing writes an escape sequence into a pipe.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/piped.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using zedul::testing::run_piped;

const std::string menu_prompt = "Immetti la selezione:";
const std::string credits = "Grazie per aver giocato con Ze.D.U.L.!";
const std::string spell_prompt = "Inserise il livello dell'incantesimo:";
const std::string resistance = "Tiro resistenza";
const std::vector<std::string> function_programs = {"kelto", "varno", "drumo", "sibra",
                                                    "pelum", "tasko", "wendo", "zolti"};

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path tests_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return fs::path(path).parent_path();
}

fs::path bin_folder() { return fs::weakly_canonical(tests_folder() / ZEDUL_BIN_FROM_TESTS); }
std::string bin(const std::string& name) { return utf8(bin_folder() / (name + ".exe")); }
fs::path recorder() { return tests_folder() / "record_command.exe"; }

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A folder of the test's own under the temporary folder, removed afterwards.
class Folder {
public:
    explicit Folder(const std::string& name)
    {
        static int made = 0;
        base_ = fs::temp_directory_path() /
                ("zedul-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++made));
        path_ = base_ / fs::path(std::u8string(name.begin(), name.end()));
        fs::create_directories(path_);
    }
    ~Folder()
    {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return path_; }
    void copy(const fs::path& from, const std::string& as) const { fs::copy_file(from, path_ / as); }
    std::string slurp(const std::string& file) const
    {
        std::ifstream in(path_ / file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    fs::path base_;
    fs::path path_;
};

// The started programs inherit the test's current folder: this one, while
// it lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(previous_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path previous_;
};

// A script for a program, and how its lines end.
enum class Ends { lf, crlf };
std::string script(const std::string& text, Ends ends) { return ends == Ends::crlf ? crlf(text) : text; }
const char* ends_name(Ends ends) { return ends == Ends::crlf ? "crlf" : "lf"; }
void PrintTo(Ends ends, std::ostream* os) { *os << ends_name(ends); }

// ---- sibra ----------------------------------------------------------------

struct SibraCase {
    const char* name;
    std::string input;  // lines end in "\n"; run again with "\r\n"
    int results;        // result boxes shown
};
void PrintTo(const SibraCase& c, std::ostream* os) { *os << c.name; }

class SibraPiped : public ::testing::TestWithParam<std::tuple<SibraCase, Ends>> {};

TEST_P(SibraPiped, EndsByItselfWithItsResultBoxes)
{
    const auto& [c, ends] = GetParam();
    const auto run = run_piped({bin("sibra")}, script(c.input, ends), 5s);
    ASSERT_TRUE(run.finished) << "still running: " << run.output.substr(0, 500);
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 2000);
    EXPECT_LT(run.took, 3s);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no escape sequence into a pipe";
    EXPECT_EQ(count(run.output, resistance), c.results) << run.output.substr(0, 2000);
    EXPECT_EQ(count(run.output, "╔═══════════════════════════════════╗"), c.results);
}

INSTANTIATE_TEST_SUITE_P(
    Sibra, SibraPiped,
    ::testing::Combine(
        ::testing::Values(SibraCase{"one_roll", "5\n3\n10\nf\n", 1}, SibraCase{"empty", "", 0},
                          SibraCase{"end_after_one", "5\n", 0}, SibraCase{"end_after_three", "5\n3\n10\n", 1},
                          SibraCase{"two_rolls_uppercase_F_goes_on", "5\n3\n10\nF\n1\n1\n0\nf\n", 2},
                          SibraCase{"enter_goes_on", "5\n3\n10\n\n5\n3\n10\nf\n", 2},
                          SibraCase{"levels_refused", "0\n16\n-1\n99\n5\n3\n10\nf\n", 1},
                          SibraCase{"letters_refused", "abc\n7x\n1 0\n5\n3\n10\nf\n", 1},
                          SibraCase{"blanks_around_answers", "  5 \n\t3\t\n 10 \n f\n", 1},
                          SibraCase{"megabyte_line", std::string(1 << 20, 'x') + "\n5\n3\n10\nf\n", 1},
                          SibraCase{"nul_bytes", std::string("\0\n5\n3\n\0\0\n10\nf\n", 14), 1},
                          SibraCase{"invalid_utf8_and_escapes", "\xff\n\x1b[A\n5\n3\n10\nf\n", 1},
                          SibraCase{"ctrl_z_is_a_byte_like_any_other", "\x1a\n5\n3\n10\nf\n", 1}),
        ::testing::Values(Ends::lf, Ends::crlf)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + ends_name(std::get<1>(info.param));
    });

TEST(SibraPiped, ResultBoxLinesEndWithCarriageReturnAndLineFeedNowhere)
{
    // The output is the program's own: "\n" line ends, never a stray "\r"
    // taken over from the answers.
    const auto run = run_piped({bin("sibra")}, "5\r\n3\r\n10\r\nf\r\n", 5s);
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    EXPECT_EQ(run.output.find('\r'), std::string::npos);
    const auto lines = lines_of(run.output);
    bool box = false;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i].ends_with("╔═══════════════════════════════════╗")) {
            box = true;
            EXPECT_NE(lines[i + 1].find(resistance), std::string::npos) << lines[i + 1];
            EXPECT_TRUE(lines[i + 2].ends_with("╚═══════════════════════════════════╝")) << lines[i + 2];
        }
    }
    EXPECT_TRUE(box) << run.output;
}

// sibra takes its answers from a pipe and nothing more: what follows them
// is there for the next program that reads the pipe.
TEST(SibraPiped, LeavesTheRestOfThePipeToTheNextReader)
{
    Folder f("pipa");
    f.copy(bin("sibra"), "sibra.exe");
    f.copy(tests_folder() / "read_rest.exe", "read_rest.exe");
    CurrentFolder here(f.path());
    const char* comspec = std::getenv("COMSPEC");
    const auto run = run_piped({comspec && *comspec ? comspec : "cmd.exe", "/c", "sibra.exe & read_rest.exe"},
                               "5\r\n3\r\n10\r\nf\r\nil resto\r\ne altro\r\n", 10s);
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    EXPECT_EQ(count(run.output, resistance), 1) << run.output;
    EXPECT_TRUE(run.output.ends_with("il resto\r\ne altro\r\n")) << run.output.substr(run.output.size() - 200);
}

// ---- hubra ------------------------------------------------------------------

// The road of one resistance roll, through Wine's (or Windows') own cmd.exe.
TEST(HubraPiped, RunsSibraThroughCmdAndReachesTheCredits)
{
    const auto run = run_piped({bin("hubra")}, "\r\n4\r\n5\r\n3\r\n10\r\nf\r\n9\r\n\r\n", 10s);
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.output, spell_prompt), 1) << run.output;
    EXPECT_EQ(count(run.output, resistance), 1);
    EXPECT_EQ(count(run.output, menu_prompt), 2);
    EXPECT_EQ(count(run.output, credits), 1);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

// What the interpreter receives: "/c NAME.EXE", started in the menu's
// folder, with that folder first on PATH and word that the screen is held.
TEST(HubraPiped, HandsEachOptionsCommandLineToComspec)
{
    Folder f("rec");
    const auto run = run_piped({bin("hubra")}, "\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n\r\n", 10s,
                               {{"COMSPEC", utf8(recorder())}, {"RECORD", utf8(f.path() / "record")}});
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.output, menu_prompt), 9);
    const auto records = lines_of(f.slurp("record"));
    ASSERT_EQ(records.size(), function_programs.size()) << f.slurp("record");
    const std::string folder = utf8(bin_folder());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string expected_tail = " /c " + function_programs[i] + ".EXE|" + folder + "|" + folder + "|1";
        EXPECT_TRUE(records[i].ends_with(expected_tail)) << records[i] << "\nexpected to end in\n" << expected_tail;
        EXPECT_TRUE(records[i].starts_with("\"" + utf8(recorder()) + "\" /c ")) << records[i];
    }
}

TEST(HubraPiped, MissingInterpreterOrProgramBringsTheMenuBack)
{
    {
        const auto run = run_piped({bin("hubra")}, "\r\n4\r\n9\r\n\r\n", 10s, {{"COMSPEC", "C:\\nessuno\\cmd.exe"}});
        ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(count(run.output, menu_prompt), 2);
        EXPECT_EQ(count(run.output, credits), 1);
    }
    {
        // hubra alone in its folder: options 4 and 5 find no program.
        Folder f("solo");
        f.copy(bin("hubra"), "hubra.exe");
        CurrentFolder here(f.path());
        const auto run = run_piped({utf8(f.path() / "hubra.exe")}, "\r\n4\r\n5\r\n9\r\n\r\n", 10s);
        ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(count(run.output, menu_prompt), 3) << run.output;
        EXPECT_EQ(count(run.output, spell_prompt), 0);
        EXPECT_EQ(count(run.output, credits), 1);
    }
}

// Installed in a folder with any name, the menu starts the sibra beside it,
// not one in the current folder, and no character of the name is taken
// for the interpreter's syntax.
struct FolderCase {
    const char* name;
    std::string folder;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class HubraFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(HubraFolder, StartsTheSibraBesideItself)
{
    Folder installed(GetParam().folder);
    installed.copy(bin("hubra"), "hubra.exe");
    installed.copy(bin("sibra"), "sibra.exe");
    Folder elsewhere("altrove");
    elsewhere.copy(recorder(), "sibra.EXE");
    elsewhere.copy(recorder(), "sibra.exe.EXE");
    CurrentFolder here(elsewhere.path());
    const auto run = run_piped({utf8(installed.path() / "hubra.exe")}, "\r\n4\r\n5\r\n3\r\n10\r\nf\r\n9\r\n\r\n", 10s,
                               {{"RECORD", utf8(elsewhere.path() / "record")}});
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.output, resistance), 1) << run.output;
    EXPECT_EQ(count(run.output, credits), 1);
    EXPECT_EQ(elsewhere.slurp("record"), "") << "the sibra.EXE of the current folder ran";
}

// What the interpreter is given there: the folder as its current one, and
// first on PATH, whole (a ';' in its name does not split it).
TEST_P(HubraFolder, GivesTheInterpreterItsFolder)
{
    Folder installed(GetParam().folder);
    installed.copy(bin("hubra"), "hubra.exe");
    Folder rec("rec");
    const auto run = run_piped({utf8(installed.path() / "hubra.exe")}, "\r\n4\r\n9\r\n\r\n", 10s,
                               {{"COMSPEC", utf8(recorder())}, {"RECORD", utf8(rec.path() / "record")}});
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    const std::string folder = utf8(installed.path());
    EXPECT_TRUE(rec.slurp("record").ends_with(" /c sibra.EXE|" + folder + "|" + folder + "|1\n")) << rec.slurp("record");
}

INSTANTIATE_TEST_SUITE_P(
    Hubra, HubraFolder,
    ::testing::Values(FolderCase{"spaces", "Programmi del Master"},
                      FolderCase{"semicolon", "dadi;tabelle"},
                      FolderCase{"cmd_syntax", "a&b^c(d)%PATH%!x!'e'"},
                      FolderCase{"accents", "perché è così"}),
    [](const auto& info) { return std::string(info.param.name); });

// At the root of a drive ("C:\hubra.exe") the folder is "C:\", not the
// drive's current folder "C:". The programs go to the root of the drive of
// the temporary folder (Wine's C:, the test's own prefix) for the test's
// time; where that is not allowed, the test is skipped.
class AtTheRoot {
public:
    AtTheRoot() : root_(fs::temp_directory_path().root_path())
    {
        std::error_code failed;
        for (const char* name : {"hubra", "sibra"}) {
            fs::copy_file(bin(name), root_ / (std::string(name) + ".exe"), failed);
            if (failed) {
                return;
            }
        }
        ready_ = true;
    }
    ~AtTheRoot()
    {
        std::error_code ignored;
        for (const char* name : {"hubra.exe", "sibra.exe"}) {
            fs::remove(root_ / name, ignored);
        }
    }
    AtTheRoot(const AtTheRoot&) = delete;
    AtTheRoot& operator=(const AtTheRoot&) = delete;
    bool ready() const { return ready_; }
    fs::path hubra() const { return root_ / "hubra.exe"; }

private:
    fs::path root_;
    bool ready_ = false;
};

TEST(HubraPiped, StartsTheSibraBesideItselfAtTheRootOfADrive)
{
    const AtTheRoot installed;
    if (!installed.ready()) {
        GTEST_SKIP() << "no writing to the root of the drive here";
    }
    Folder elsewhere("altrove");
    elsewhere.copy(recorder(), "sibra.EXE");
    CurrentFolder here(elsewhere.path());
    const auto run = run_piped({utf8(installed.hubra())}, "\r\n4\r\n5\r\n3\r\n10\r\nf\r\n9\r\n\r\n", 10s,
                               {{"RECORD", utf8(elsewhere.path() / "record")}});
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.output, resistance), 1) << run.output;
    EXPECT_EQ(elsewhere.slurp("record"), "") << "the sibra.EXE of the current folder ran";
}

// Bad input at the menu: every case ends by itself, through the credits,
// and starts no program.
struct MenuCase {
    const char* name;
    std::string input;  // lines end in "\n"; run again with "\r\n"
    int menus;          // menu passes shown
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class HubraPipedInput : public ::testing::TestWithParam<std::tuple<MenuCase, Ends>> {};

TEST_P(HubraPipedInput, EndsByItselfThroughTheCredits)
{
    const auto& [c, ends] = GetParam();
    Folder f("rec");
    const auto run = run_piped({bin("hubra")}, script(c.input, ends), 5s,
                               {{"COMSPEC", utf8(recorder())}, {"RECORD", utf8(f.path() / "record")}});
    ASSERT_TRUE(run.finished) << "still running: " << run.output.substr(0, 500);
    EXPECT_EQ(f.slurp("record"), "") << "no program is started";
    EXPECT_EQ(run.status, 0);
    EXPECT_LT(run.took, 3s);
    EXPECT_EQ(count(run.output, menu_prompt), c.menus);
    EXPECT_EQ(count(run.output, credits), 1);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Hubra, HubraPipedInput,
    ::testing::Combine(::testing::Values(MenuCase{"empty", "", 1}, MenuCase{"end_after_title", "\n", 1},
                                         MenuCase{"end_after_a_selection", "\n12\n", 2},
                                         MenuCase{"numbers_outside", "\n0\n10\n-1\n99\n9\n\n", 5},
                                         MenuCase{"letters", "\nabc\nx 1\n-x\n+\n9\n\n", 5},
                                         MenuCase{"huge", "\n99999999999999999999\n9\n\n", 2},
                                         MenuCase{"megabyte_line", "\n" + std::string(1 << 20, 'z') + "\n9\n\n", 2},
                                         MenuCase{"nul_bytes", std::string("\n\0\n9\n\n", 6), 2},
                                         MenuCase{"invalid_utf8_and_escapes", "\n\xff\xfe\n\x1b[A\n9\n\n", 3}),
                       ::testing::Values(Ends::lf, Ends::crlf)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + ends_name(std::get<1>(info.param));
    });

// ---- the function programs ---------------------------------------------------

// Each function program on its own and from the menu: it starts (from the
// menu through cmd.exe), shows its title and ends by itself at the end of
// its input. What the programs consult is tried on Linux; here it is the
// way in and out of them on Windows.
struct ProgramCase {
    const char* program;
    int option;         // in the menu
    std::string title;  // its label in the menu
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.program; }

const auto program_cases = ::testing::Values(
    ProgramCase{"kelto", 1, "Attacco con armi"}, ProgramCase{"varno", 2, "Attacco animali"},
    ProgramCase{"drumo", 3, "Attacco mostri"}, ProgramCase{"pelum", 5, "Incantesimo / T.r."},
    ProgramCase{"tasko", 6, "Manovre statiche"}, ProgramCase{"wendo", 7, "Manovre movimento"},
    ProgramCase{"zolti", 8, "Tira dadi"});

std::string title_box(const ProgramCase& c) { return "║   " + c.title + "   ║"; }

class ProgramPiped : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramPiped, ShowsItsTitleAndEndsAtTheEndOfInput)
{
    const ProgramCase& c = GetParam();
    const auto run = run_piped({bin(c.program)}, "", 5s);
    ASSERT_TRUE(run.finished) << "still running: " << run.output.substr(0, 500);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_LT(run.took, 3s);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "no escape sequence into a pipe";
    EXPECT_EQ(count(run.output, title_box(c)), 1) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramPiped, program_cases,
                         [](const auto& info) { return std::string(info.param.program); });

class ProgramFromMenu : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramFromMenu, StartsThroughCmdAndTheMenuComesBack)
{
    const ProgramCase& c = GetParam();
    const auto run = run_piped({bin("hubra")}, "\r\n" + std::to_string(c.option) + "\r\n", 10s);
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count(run.output, title_box(c)), 1) << run.output;
    EXPECT_EQ(count(run.output, menu_prompt), 2) << run.output;
    EXPECT_EQ(count(run.output, credits), 1);
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramFromMenu, program_cases,
                         [](const auto& info) { return std::string(info.param.program); });

// The journal of the game session lands in %LOCALAPPDATA%\zedul, with
// CRLF line ends, and the fight read from it counts the applied effects on
// at the next round.
TEST(ProgramPiped, JournalUnderLocalAppData)
{
    const char* local = std::getenv("LOCALAPPDATA");
    ASSERT_NE(local, nullptr);
    // Impact 'C' at 70 applied to Thorg (who attacks left unsaid), the
    // fight, a round, back, the end.
    const auto run = run_piped({bin("kelto")}, crlf("1\n1\nc\n70\na\nThorg\n1\n\nc\nn\n\nf\n"), 10s);
    ASSERT_TRUE(run.finished) << run.output.substr(0, 500);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Thorg: applicati +12 Pf"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Scontro · round 2"), std::string::npos) << run.output;
    std::vector<fs::path> journals;
    for (const auto& e : fs::directory_iterator(fs::path(local) / "zedul")) {
        journals.push_back(e.path());
    }
    ASSERT_EQ(journals.size(), 1u);
    std::ifstream in(journals[0], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("bersaglio: \"Thorg\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Critico da impatto 'C'\r\n"), std::string::npos) << text;
    EXPECT_EQ(count(text, "\n"), count(text, "\r\n"));
}

}  // namespace
