#pragma once

// Body draws since the process started; they print their pose while it is below the
// limit, and it stops counting there.
extern int drawCount;
