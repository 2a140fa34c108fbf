#pragma once

// Console output. Each call writes one whole line with one write call, so that lines that
// threads print at the same moment never mix, and takes no lock. Console writes are not
// looked at: a reader that has gone makes them fail quietly.

// Opens each of standard input, output and error that is closed on /dev/null, so that no
// socket, window connection or file the program opens takes its place; what the program
// prints then goes nowhere. Ignores the signal that a write to a reader that has gone
// would raise, so that such a write fails instead of ending the server. Call first thing
// in main.
void prepareConsole();

// Prints format, with its arguments as printf takes them, and a newline on standard output.
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
