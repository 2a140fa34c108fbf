#pragma once

// The failure exit's form. Most programs keep the standard one (exit code 99, no wait);
// a program that needs another sets these once at start-up, before any thread is started.
extern int failureExitCode;
extern bool failureExitAwaitsInput;  // read one character from standard input before exiting

// Writes "message: last socket error" on standard error and ends the whole process.
[[noreturn]] void exitWithSocketError(const char* message);

// Writes the same line for a failure that the server outlives.
void reportSocketError(const char* message);
