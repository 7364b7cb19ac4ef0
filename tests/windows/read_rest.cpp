// Writes out whatever is left of its standard input: in the Windows tests,
// what a program before it in the same pipe did not take.
#include <windows.h>

int main()
{
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
        DWORD written = 0;
        ::WriteFile(out, buffer, n, &written, nullptr);
    }
    return 0;
}
