// Runs a program on a console in a state that is not its default (input
// without line mode and echo, code page 850 both ways, the cursor hidden,
// grey on blue) and says how the console stands before and after it: the
// input and output modes, the two code pages, the cursor's visibility and
// the colours, and between the two the program's exit code. Ctrl-C is the
// program's alone, as it is under the menu.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

void say(HANDLE in, HANDLE out)
{
    DWORD in_mode = 0;
    DWORD out_mode = 0;
    ::GetConsoleMode(in, &in_mode);
    ::GetConsoleMode(out, &out_mode);
    CONSOLE_CURSOR_INFO cursor{};
    ::GetConsoleCursorInfo(out, &cursor);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(out, &info);
    std::printf("\r\nSTATO ingresso=%lx uscita=%lx cp=%u cp_uscita=%u cursore=%d colori=%x FINE\r\n",
                static_cast<unsigned long>(in_mode), static_cast<unsigned long>(out_mode), ::GetConsoleCP(),
                ::GetConsoleOutputCP(), cursor.bVisible ? 1 : 0, info.wAttributes);
    std::fflush(stdout);
}

BOOL WINAPI ignore_interrupts(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    ::SetConsoleMode(in, ENABLE_PROCESSED_INPUT);
    ::SetConsoleCP(850);
    ::SetConsoleOutputCP(850);
    CONSOLE_CURSOR_INFO cursor{};
    ::GetConsoleCursorInfo(out, &cursor);
    cursor.bVisible = FALSE;
    ::SetConsoleCursorInfo(out, &cursor);
    ::SetConsoleTextAttribute(out, BACKGROUND_BLUE | FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
    say(in, out);

    std::string command = argv[1];
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ::SetConsoleCtrlHandler(ignore_interrupts, TRUE);
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        return 3;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    std::printf("\r\nUSCITA %lx\r\n", static_cast<unsigned long>(status));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    say(in, out);
    return 0;
}
