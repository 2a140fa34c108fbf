#pragma once

// Makes every later write to standard output leave the process at once, as on a console,
// so that a pipe or a file sees each line when it is printed. Call before the first output.
void unbufferOutput();
