// What the screen tests share: the prompts they wait for, written out once,
// the answering of a dialog, a scratch folder and the processes running.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "fight/journal/journal.hpp"
#include "support/screen.hpp"

// The closing prompt of the function programs.
inline const std::string closing_prompt =
    "-■[ Invio: nuova · r ripeti · s risultati · a applica · c scontro · f esci ]■-";
// The same after a result with nothing to apply: a static manoeuvre, dice.
inline const std::string closing_prompt_no_apply = "-■[ Invio: nuova · r ripeti · s risultati · c scontro · f esci ]■-";
// sibra's key prompt, and the menu's.
inline const std::string sibra_key = "-■[ Premere un tasto per continuare, 'f' per terminare. ]■-";
inline const std::string title_prompt = "-■[ Premere un tasto per continuare. ]■-";
inline const std::string menu_prompt = "Immetti la selezione:";
inline const std::string credits = "Grazie per aver giocato con Ze.D.U.L.!";
// sibra's questions.
inline const std::string spell_prompt = "Inserise il livello dell'incantesimo:";
inline const std::string victim_prompt = "Inserire il livello della vittima:";
inline const std::string bonus_prompt = "Inserire il bonus della vittima:";
// The function programs' questions, and whose roll it was.
inline const std::string what_prompt = "Che cosa consultare:";
inline const std::string kind_prompt = "Tipo di colpo critico:";
inline const std::string severity_prompt = "Gravità del critico (t, a-e):";
inline const std::string roll_prompt = "Tiro (Invio: tira il programma):";
inline const std::string by_master = "Tiro del Master";
inline const std::string by_program = "Tiro del programma: ";

// One question of a dialog and the answer typed to it, then Enter.
struct Step {
    std::string prompt;
    std::string answer;
};

// Answers each question once it shows.
inline ::testing::AssertionResult answer(zedul::screen::Terminal& t, const std::vector<Step>& steps)
{
    for (const Step& s : steps) {
        if (!t.wait_for(s.prompt)) {
            return ::testing::AssertionFailure() << "no \"" << s.prompt << "\" on\n" << t.text();
        }
        t.send(s.answer + "\r");
    }
    return ::testing::AssertionSuccess();
}

inline bool line_mode_with_echo(const zedul::screen::Terminal& t)
{
    const termios m = t.modes();
    return (m.c_lflag & ICANON) && (m.c_lflag & ECHO) && (m.c_lflag & ISIG);
}

// How many times what stands in text.
inline int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A folder of the test's own, inside a temporary one; both removed
// afterwards, whatever the test left of its permissions.
class Folder {
public:
    explicit Folder(const std::string& name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zedul-XXXXXX").string();
        base_ = ::mkdtemp(pattern.data());
        path_ = base_ / name;
        std::filesystem::create_directories(path_);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(base_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& base() const { return base_; }
    const std::filesystem::path& path() const { return path_; }
    std::string slurp(const std::string& file) const
    {
        std::ifstream in(path_ / file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A shell script, made executable.
    void script(const std::string& file, const std::string& body) const
    {
        std::ofstream(path_ / file) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(path_ / file, std::filesystem::perms::owner_all);
    }

private:
    std::filesystem::path base_;
    std::filesystem::path path_;
};

// A running process as /proc shows it.
struct Process {
    pid_t pid;
    pid_t parent;
    pid_t session;
};

// Every process still running (ended ones not yet reaped left out).
inline std::vector<Process> running_processes()
{
    std::vector<Process> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;  // self, thread-self and the kernel's own files
        }
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) {
            continue;
        }
        // "pid (name) state ppid pgrp session ...": the name ends at the last ')'.
        const auto close = stat.rfind(')');
        std::istringstream fields(close == std::string::npos ? "" : stat.substr(close + 1));
        char state = 0;
        int parent = 0, group = 0, session = 0;
        if (fields >> state >> parent >> group >> session && state != 'Z') {
            found.push_back({static_cast<pid_t>(std::stoi(name)), parent, session});
        }
    }
    return found;
}

// The children of a process.
inline std::vector<pid_t> children_of(pid_t parent)
{
    std::vector<pid_t> children;
    for (const Process& p : running_processes()) {
        if (p.parent == parent) {
            children.push_back(p.pid);
        }
    }
    return children;
}

// A terminal state that a program is started from, by the shell commands
// that leave the terminal so: what it must find again when the program
// ends, however it ends.
struct TerminalStart {
    const char* name;
    std::string setup;
    bool hidden_cursor;
    bool alternate_screen;
    int rows = 25, cols = 80;
};

inline void PrintTo(const TerminalStart& start, std::ostream* os) { *os << start.name; }

inline const std::vector<TerminalStart> terminal_starts = {
    {"echo_off", "stty -echo", false, false},
    {"raw", "stty raw -echo", false, false},
    {"hidden_cursor", "printf '\\033[?25l'", true, false},
    {"alternate_screen", "printf '\\033[?1049hSCHERMO ALTERNATIVO\\r\\n'", false, true},
};

// The terminal given back as start left it, once the shell has printed
// "MODI UGUALI" or "MODI DIVERSI" after comparing stty -g from before and
// after, its first line "SCHERMO DELLA SHELL".
inline void expect_given_back(zedul::screen::Terminal& t, const TerminalStart& start)
{
    EXPECT_NE(t.find_row("UGUALI"), 0) << "stty -g before and after differ\n" << t.text();
    EXPECT_EQ(t.cursor_visible(), !start.hidden_cursor);
    EXPECT_EQ(t.alternate_screen(), start.alternate_screen);
    if (!start.alternate_screen) {
        EXPECT_EQ(t.find_row("SCHERMO DELLA SHELL"), 1) << "the shell's screen as it was\n" << t.text();
    }
}

// A game session's journal as kelto writes it, entry by entry, in the
// suite's folder under XDG_STATE_HOME: "partita-DAY.txt", begun on DAY
// (as "2026-12-25") at 21:00.
class JournalFile {
public:
    explicit JournalFile(const std::string& day) : day_(day)
    {
        const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_STATE_HOME")) / "zedul";
        std::filesystem::create_directories(folder);
        out_.open(folder / ("partita-" + day + ".txt"), std::ios::binary);
        write(zedul::fight::EntryKind::start, {"Partita iniziata il " + day.substr(8, 2) + "/" + day.substr(5, 2) + "/" +
                                                   day.substr(0, 4) + " alle 21:00."});
    }

    void write(zedul::fight::EntryKind kind, std::vector<std::string> lines)
    {
        const zedul::fight::Entry e{.number = ++number_,
                                    .program = "kelto",
                                    .time = day_ + " 21:00:00",
                                    .kind = kind,
                                    .word = std::string(zedul::fight::kind_word(kind)),
                                    .lines = std::move(lines)};
        out_ << zedul::fight::format_entry(e, "\n");
        out_.flush();
    }

private:
    std::string day_;
    std::ofstream out_;
    int number_ = 0;
};

