#include "console.h"

#include <cstdio>

void unbufferOutput()
{
    setvbuf(stdout, nullptr, _IONBF, 0);
}
