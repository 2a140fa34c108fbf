#pragma once

// Console output. Each call writes one whole line with one write call, so that lines that
// threads print at the same moment never mix, and takes no lock. Console writes are not
// looked at: a reader that has gone, a full disk or a file's size limit makes them fail
// quietly, and the line is lost.

// Opens each of standard input, output and error that is closed on /dev/null, so that no
// socket, window connection or file the program opens takes its place; what the program
// prints then goes nowhere. Ignores the signals that a write to a reader that has gone,
// or past a file-size limit, would raise, so that such a write fails instead of ending the
// server. Call first thing in main.
void prepareConsole();

// Prints format, with its arguments as printf takes them, and a newline on standard output.
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
