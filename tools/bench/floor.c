/* The floor of the console benchmark (tools/bench/console): the least a
 * program can do for the same terminal I/O as the suite's programs fed
 * answers from a pipe or a file. It takes nothing ahead of what it
 * consumes, as they do (so a program started after it finds the rest), and
 * a C program with no way to look into a pipe does that by reading one
 * byte at a time; after each line it writes, in one write, as many bytes
 * as the program it stands for writes for an answer, and it parses the
 * answer as a number.
 *
 * Given a journal, it also keeps one as the least a program can: after
 * every ANSWERS lines it opens the file, appends ENTRY_BYTES in one write,
 * flushes them to the disk and closes it.
 *
 *     floor BYTES_PER_ANSWER [JOURNAL ANSWERS ENTRY_BYTES] < answers
 */
#include <fcntl.h>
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
    const char* journal = argc > 4 ? argv[2] : NULL;
    const long answers = journal ? strtol(argv[3], NULL, 10) : 0;
    const size_t entry_size = journal ? (size_t)strtoul(argv[4], NULL, 10) : 0;
    char* entry = journal ? malloc(entry_size + 1) : NULL;
    if (journal && (!entry || answers <= 0)) {
        return 1;
    }
    for (size_t i = 0; i < entry_size; ++i) {
        entry[i] = i % 80 == 79 ? '\n' : 'a' + (char)(i % 26);
    }
    long lines = 0;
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
            if (journal && ++lines % answers == 0) {
                const int fd = open(journal, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
                if (fd < 0 || write(fd, entry, entry_size) != (ssize_t)entry_size || fsync(fd) != 0) {
                    return 1;
                }
                close(fd);
            }
            write_all(out, size);
        }
    }
    free(entry);
    free(out);
    return 0;
}
