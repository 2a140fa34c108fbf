/*
 * Prints a FailedCall for gtest messages, builds the case name used in test names, and gives the
 * expected start of the server's failure line.
 */
#include "failed_call.h"

#include "cp932.h"

void PrintTo(const FailedCall& failed, std::ostream* out)
{
    *out << failed.call;
}

std::string caseName(const FailedCall& failed)
{
    std::string call = failed.call;
    size_t colon = call.find(':');
    return colon == std::string::npos ? call : call.substr(colon + 1) + "_" + call.substr(0, colon);
}

std::string lineStart(const FailedCall& failed)
{
    std::string line = cp932(failed.message) + ": ";
    if (failed.error != 0)
        line += std::to_string(failed.error) + "\n";
    return line;
}
