#include "support/screen.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace zedul::screen {

namespace {

using clock = std::chrono::steady_clock;

/* Milliseconds left until the deadline, rounded up, never negative. */
int ms_left(clock::time_point deadline)
{
    auto left = std::chrono::ceil<milliseconds>(deadline - clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

/* The parent side of every terminal: a write to a closed terminal must not
   kill the test, and children must be reapable by waitpid. */
void prepare_parent()
{
    static const bool done = [] {
        signal(SIGPIPE, SIG_IGN);
        struct sigaction sa {};
        if (sigaction(SIGCHLD, nullptr, &sa) == 0 && sa.sa_handler == SIG_IGN)
            signal(SIGCHLD, SIG_DFL);
        return true;
    }();
    (void)done;
}

/* The child's environment: this process's, with the terminal's defaults,
   then the test's overrides and removals. */
std::vector<std::string> child_environment(const Options& o)
{
    std::vector<std::pair<std::string, std::string>> vars;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        vars.emplace_back(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    auto erase = [&](std::string_view name) {
        std::erase_if(vars, [&](const auto& v) { return v.first == name; });
    };
    auto set = [&](const std::string& name, const std::string& value) {
        erase(name);
        vars.emplace_back(name, value);
    };
    for (const char* name : {"NO_COLOR", "COLUMNS", "LINES"}) erase(name);
    set("TERM", "xterm-256color");
    for (const auto& [name, value] : o.env) set(name, value);
    for (const auto& name : o.unset) erase(name);

    std::vector<std::string> out;
    out.reserve(vars.size());
    for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
    return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    p.reserve(strings.size() + 1);
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

/* The child between fork and exec: clean signal state, directory, program.
   Only async-signal-safe calls here. */
[[noreturn]] void run_child(const std::string& cwd, char** argv, char** envp)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
        static const char msg[] = "screen harness: chdir failed\r\n";
        (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
        _exit(127);
    }
    execvpe(argv[0], argv, envp);
    static const char msg[] = "screen harness: exec failed: ";
    (void)!write(STDERR_FILENO, msg, sizeof msg - 1);
    (void)!write(STDERR_FILENO, argv[0], strlen(argv[0]));
    (void)!write(STDERR_FILENO, "\r\n", 2);
    _exit(127);
}

/* libvterm tells the screen's owner about mode changes; the ones a test
   asks about are the alternate screen and the cursor's visibility. */
int on_termprop(VTermProp prop, VTermValue* val, void* user)
{
    auto* props = static_cast<Terminal::Props*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) props->altscreen = val->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) props->cursor_visible = val->boolean != 0;
    return 1;
}

/* What the emulated terminal answers to the program (cursor reports,
   device attributes): queued, then written to the program's input. */
void on_output(const char* s, size_t len, void* user)
{
    static_cast<std::string*>(user)->append(s, len);
}

const VTermScreenCallbacks screen_callbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = on_termprop,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

/* One code point as UTF-8. */
void append_utf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += "\xEF\xBF\xBD";
    }
}

int colour_index(const VTermColor& col, bool is_default)
{
    if (is_default) return -1;
    if (VTERM_COLOR_IS_INDEXED(&col)) return col.indexed.idx;
    return -2;
}

/* The first line of a file, empty when it cannot be read (a thread or a
   process that has ended meanwhile). */
std::string first_line(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[512];
    ssize_t n;
    do {
        n = read(fd, buf, sizeof buf - 1);
    } while (n < 0 && errno == EINTR);
    close(fd);
    std::string line(buf, static_cast<size_t>(std::max<ssize_t>(n, 0)));
    return line.substr(0, line.find('\n'));
}

/* The numbers in a directory of /proc (the threads of a process). */
std::vector<std::string> numbered_entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] >= '0' && e->d_name[0] <= '9') names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

}  // namespace

/* Every thread of the program and of what it has started: whether they all
   sleep, and how many times they have been given the CPU in all (a change
   between two looks: one of them ran in between). */
Terminal::Look Terminal::look() const
{
    Look l;
    std::vector<pid_t> todo{pid_};
    while (!todo.empty()) {
        const std::string proc = "/proc/" + std::to_string(todo.back());
        todo.pop_back();
        for (const std::string& tid : numbered_entries(proc + "/task")) {
            const std::string task = proc + "/task/" + tid;
            const std::string stat = first_line(task + "/stat");
            const auto paren = stat.rfind(") ");
            if (paren == std::string::npos || paren + 2 >= stat.size()) continue;
            const char state = stat[paren + 2];
            // Asleep, stopped, or ended but not yet reaped; not running, not
            // waiting for the CPU (R), not in the middle of a disk read (D).
            if (state != 'S' && state != 'T' && state != 't' && state != 'Z' && state != 'X' && state != 'I')
                l.asleep = false;
            // "time on the CPU, time waiting for it, times given it".
            const std::string sched = first_line(task + "/schedstat");
            const auto space = sched.rfind(' ');
            if (space != std::string::npos) l.slices += std::atoll(sched.c_str() + space + 1);
            std::istringstream children(first_line(task + "/children"));
            for (pid_t child; children >> child;) todo.push_back(child);
        }
    }
    return l;
}

/* Makes the emulator, then the pseudo-terminal and the child on it. */
Terminal::Terminal(Options o) : rows_(o.rows), cols_(o.cols)
{
    if (o.argv.empty()) throw std::invalid_argument("screen::Terminal: argv is empty");
    if (rows_ < 1 || cols_ < 1) throw std::invalid_argument("screen::Terminal: bad size");
    prepare_parent();

    std::vector<std::string> args = o.argv;
    std::vector<std::string> envs = child_environment(o);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(envs);

    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, on_output, &replies_);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &screen_callbacks, &props_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows_);
    ws.ws_col = static_cast<unsigned short>(cols_);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
        int err = errno;
        vterm_free(vt_);
        throw std::system_error(err, std::generic_category(), "forkpty");
    }
    if (pid_ == 0) run_child(o.cwd, argv.data(), envp.data());

    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

/* Kills what is left of the program, reaps it and frees the emulator. */
Terminal::~Terminal()
{
    reap();
    if (!reaped_) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        int st = 0;
        while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        status_ = st;
    }
    close(master_);
    vterm_free(vt_);
}

/* The kernel sends SIGWINCH to the terminal's foreground group when the size changes. */
void Terminal::resize(int rows, int cols)
{
    if (rows < 1 || cols < 1) throw std::invalid_argument("screen::Terminal: bad size");
    while (read_some()) {
    }
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
}

/* Writes the replies of the emulator that the terminal's input can take. */
void Terminal::flush_replies()
{
    while (!replies_.empty()) {
        ssize_t n = write(master_, replies_.data(), replies_.size());
        if (n > 0) {
            replies_.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN) replies_.clear();
            return;
        }
    }
}

/* Reads one chunk of output into the emulator. False when there was none;
   the end of output (EIO once the program's side is closed) sets eof_. */
bool Terminal::read_some()
{
    char buf[16384];
    for (;;) {
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            typed_pending_ = false;
            output_.append(buf, static_cast<size_t>(n));
            vterm_input_write(vt_, buf, static_cast<size_t>(n));
            flush_replies();
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return false;
        eof_ = true;
        return false;
    }
}

/* Waits up to timeout for output and reads it. True when some arrived. */
bool Terminal::pump(milliseconds timeout)
{
    if (eof_) return false;
    flush_replies();
    pollfd p{master_, static_cast<short>(POLLIN | (replies_.empty() ? 0 : POLLOUT)), 0};
    int r = poll(&p, 1, static_cast<int>(std::max<long long>(timeout.count(), 0)));
    if (r <= 0) return false;
    if (p.revents & POLLOUT) flush_replies();
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) return read_some();
    return false;
}

/* Reads what output is already there, without waiting: the rest of a
   screen written at once, whose first part was what a wait looked for. */
void Terminal::drain()
{
    while (pump(milliseconds(0))) {
    }
}

/* Picks up the child's exit status if it has ended. */
void Terminal::reap() const
{
    if (reaped_ || pid_ <= 0) return;
    int st = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &st, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        reaped_ = true;
        status_ = r == pid_ ? st : -1;  // -1: neither exited nor signalled
    }
}

/* Types the bytes a kilobyte at a time, reading the output in between:
   echo that the terminal cannot pass on at once is lost, as on a real one. */
bool Terminal::send(std::string_view bytes, milliseconds timeout)
{
    if (eof_) return false;
    auto deadline = clock::now() + timeout;
    flush_replies();
    if (!bytes.empty()) {
        slices_when_typed_ = look().slices;
        typed_pending_ = true;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1024));
        if (n > 0) {
            done += static_cast<size_t>(n);
            while (clock::now() < deadline && read_some()) {
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if ((n < 0 && errno != EAGAIN) || eof_) return false;
        int left = ms_left(deadline);
        if (left == 0) return false;
        pollfd p{master_, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, std::min(left, 50)) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)))
            read_some();
    }
    return true;
}

bool Terminal::wait_for(std::string_view text, milliseconds timeout)
{
    auto deadline = clock::now() + timeout;
    for (;;) {
        if (screen_has(text)) {
            drain();
            return true;
        }
        int left = ms_left(deadline);
        if (left == 0 || eof_) return false;
        pump(milliseconds(left));
    }
}

bool Terminal::wait_until(const std::function<bool()>& ready, milliseconds timeout)
{
    auto deadline = clock::now() + timeout;
    for (;;) {
        reap();
        if (ready()) {
            drain();
            return true;
        }
        int left = ms_left(deadline);
        if (left == 0) return false;
        if (eof_)
            std::this_thread::sleep_for(milliseconds(std::min(left, 5)));
        else
            pump(milliseconds(std::min(left, 50)));
    }
}

/* Quiet output is not enough: on a loaded machine the program may be
   waiting for the CPU with half its screen drawn. The program is settled
   when, after the quiet gap, all of it sleeps, and it has run or written
   since the last keys were typed (so they have reached it). */
bool Terminal::settle(milliseconds quiet, milliseconds limit)
{
    auto deadline = clock::now() + limit;
    auto last = clock::now();
    while (!eof_) {
        auto now = clock::now();
        if (now - last >= quiet) {
            reap();
            const Look l = look();
            if (typed_pending_ && l.slices != slices_when_typed_) typed_pending_ = false;
            // What it wrote before it fell asleep (or ended) may still be on
            // its way.
            if (reaped_ || (l.asleep && !typed_pending_)) {
                if (!pump(milliseconds(0))) return true;
                last = clock::now();
                continue;
            }
        }
        if (now >= deadline) return false;
        auto wait = now - last >= quiet ? milliseconds(5)
                                        : std::chrono::ceil<milliseconds>(quiet - (now - last));
        if (pump(std::min(wait, milliseconds(ms_left(deadline))))) last = clock::now();
    }
    return true;
}

bool Terminal::wait_exit(milliseconds timeout)
{
    wait_until([this] { return reaped_ && eof_; }, timeout);
    return reaped_;
}

bool Terminal::exited() const
{
    reap();
    return reaped_;
}

int Terminal::exit_status() const
{
    reap();
    return reaped_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int Terminal::exit_signal() const
{
    reap();
    return reaped_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : -1;
}

void Terminal::check_cell(int r, int c) const
{
    if (r < 1 || r > rows_ || c < 1 || c > cols_)
        throw std::out_of_range("screen::Terminal: cell " + std::to_string(r) + "," +
                                std::to_string(c) + " is off the screen");
}

/* The row's characters; blank cells as spaces, the right half of a wide
   character skipped. */
std::string Terminal::row_text(int r, bool all_cells) const
{
    check_cell(r, 1);
    std::string out;
    for (int c = 0; c < cols_; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
        if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;
        if (cell.chars[0] == 0) {
            out += ' ';
            continue;
        }
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
            append_utf8(out, cell.chars[i]);
    }
    if (!all_cells) out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string Terminal::row(int r) const { return row_text(r, false); }

std::string Terminal::cell(int r, int c) const
{
    check_cell(r, c);
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
    if (cell.chars[0] == static_cast<uint32_t>(-1)) return "";
    if (cell.chars[0] == 0) return " ";
    std::string out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        append_utf8(out, cell.chars[i]);
    return out;
}

std::string Terminal::row_cells(int r) const { return row_text(r, true); }

int Terminal::find_row(std::string_view text) const
{
    for (int r = 1; r <= rows_; ++r)
        if (row(r).find(text) != std::string::npos) return r;
    return 0;
}

bool Terminal::screen_has(std::string_view text) const
{
    return text.find('\n') == std::string_view::npos ? find_row(text) != 0
                                                      : this->text().find(text) != std::string::npos;
}

std::string Terminal::text() const
{
    std::string out;
    for (int r = 1; r <= rows_; ++r) {
        if (r > 1) out += '\n';
        out += row(r);
    }
    return out;
}

int Terminal::fg(int r, int c) const
{
    check_cell(r, c);
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
    return colour_index(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
}

int Terminal::bg(int r, int c) const
{
    check_cell(r, c);
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
    return colour_index(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
}

std::pair<int, int> Terminal::cursor() const
{
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row + 1, pos.col + 1};
}

termios Terminal::modes() const
{
    termios t{};
    if (tcgetattr(master_, &t) != 0)
        throw std::system_error(errno, std::generic_category(), "tcgetattr");
    return t;
}

void Terminal::kill(int sig)
{
    reap();
    if (reaped_) return;
    if (::kill(-pid_, sig) != 0) ::kill(pid_, sig);
}

}  // namespace zedul::screen
