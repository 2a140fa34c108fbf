#include "failure_exit.h"

#include "socket_layer.h"

#include <cstdio>
#include <cstdlib>

int failureExitCode = 99;
bool failureExitAwaitsInput = false;

void exitWithSocketError(const char* message)
{
    int error = lastSocketError();  // before any call that could overwrite it
    fprintf(stderr, "%s: %d\n", message, error);
    if (failureExitAwaitsInput)
        getchar();
    exit(failureExitCode);
}
