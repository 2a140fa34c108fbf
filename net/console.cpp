#include "console.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

// Room for every line the programs print; a longer one is formatted on the heap.
static const int lineCapacity = 256;

void prepareConsole()
{
    // A standard descriptor left closed would be taken by the next socket, window
    // connection or file that the program opens, and what it prints would go there.
    // Those below fd are open by then, so open takes fd, the lowest that is free.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            open("/dev/null", O_RDWR);
    signal(SIGPIPE, SIG_IGN);
    // An output file at its size limit then fails the write (EFBIG), as a full disk does.
    signal(SIGXFSZ, SIG_IGN);
}

void printLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    char line[lineCapacity];
    int length = vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::vector<char> longLine;
    char* text = line;
    if (length >= lineCapacity) {
        longLine.resize(length + 1);
        text = longLine.data();
        vsnprintf(text, length + 1, format, again);
    }
    va_end(again);
    if (length < 0)
        return;
    text[length] = '\n';  // in the terminator's place
    write(STDOUT_FILENO, text, length + 1);
}
