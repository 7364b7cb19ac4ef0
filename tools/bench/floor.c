/* The floor of the console benchmark (tools/bench/console): the least a
 * program can do for the same terminal I/O as the suite's programs fed
 * answers from a pipe or a file. It takes nothing ahead of what it
 * consumes, as they do (so a program started after it finds the rest), and
 * a C program with no way to look into a pipe does that by reading one
 * byte at a time; after each line it writes, in one write, as many bytes
 * as the program it stands for writes for an answer, and it parses the
 * answer as a number.
 *
 *     floor BYTES_PER_ANSWER < answers
 */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void write_all(const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(1, data, size);
        if (n <= 0) {
            return;
        }
        data += n;
        size -= (size_t)n;
    }
}

int main(int argc, char** argv)
{
    const size_t size = argc > 1 ? (size_t)strtoul(argv[1], NULL, 10) : 64;
    char* out = malloc(size + 1);
    if (!out) {
        return 1;
    }
    for (size_t i = 0; i < size; ++i) {
        out[i] = i % 80 == 79 ? '\n' : ' ' + (char)(i % 64);
    }
    write_all(out, size);  /* the first question */
    long sum = 0;
    long number = 0;
    char c = 0;
    while (read(0, &c, 1) == 1) {
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
        } else if (c == '\n') {
            sum += number;
            number = 0;
            out[0] = (char)('0' + sum % 10);
            write_all(out, size);
        }
    }
    free(out);
    return 0;
}
