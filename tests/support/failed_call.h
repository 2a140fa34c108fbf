#pragma once

#include <ostream>
#include <string>

// A call that the failing-calls shim makes fail, as one case of a server's failure exit.
struct FailedCall {
    const char* call;  // as FAIL_CALL names it
    int error;         // 0: the call reports no error, so any code may follow the message
    bool needsClient;  // the server makes the call only once a client has sent something
    const char* message;  // in UTF-8; a Japanese one is written in code page 932
};

void PrintTo(const FailedCall& failed, std::ostream* out);

// The case's name in a test's name: the call, "send:short" as "short_send".
std::string caseName(const FailedCall& failed);

// How the server's failure line begins: the message as the server writes it, ": ", and
// the error with the newline when the call reports one.
std::string lineStart(const FailedCall& failed);
