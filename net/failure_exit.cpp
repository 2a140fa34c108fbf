#include "failure_exit.h"

#include "socket_layer.h"

#include <cstdio>
#include <unistd.h>

int failureExitCode = 99;
bool failureExitAwaitsInput = false;

void reportSocketError(const char* message)
{
    int error = lastSocketError();  // before any call that could overwrite it
    fprintf(stderr, "%s: %d\n", message, error);
}

void exitWithSocketError(const char* message)
{
    reportSocketError(message);
    if (failureExitAwaitsInput)
        getchar();
    // Other threads run on until the process ends, so no at-exit handler may tear down
    // what they still use (a scene server's main thread would draw on through GLUT's
    // clean-up and crash): only the buffered output is written first.
    fflush(nullptr);
    _exit(failureExitCode);
}
