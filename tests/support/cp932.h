#pragma once

#include <string>

// The code page 932 (Shift-JIS) bytes of a UTF-8 text, as the servers write their
// Japanese messages; empty when the text has no such bytes.
std::string cp932(const std::string& utf8);
