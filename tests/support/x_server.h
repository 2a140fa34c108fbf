#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A virtual X server (Xvfb) of one test's own, so that the window of the program under
// test is the only one on its screen: 640 by 480, black until something draws on it.
// The server ends with the object.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    static const int width = 640;
    static const int height = 480;

    bool running() const { return serverPid > 0 && !displayName.empty(); }

    // Whether there is no Xvfb to start.
    bool missing() const { return notInstalled; }

    // The DISPLAY entry that sends a program's window to this server.
    std::string displayEntry() const { return "DISPLAY=" + displayName; }

    // The whole screen, three bytes (red, green, blue) a pixel, top row first.
    std::vector<unsigned char> screen() const;

    // How many pixels of a screen are white.
    static int whitePixels(const std::vector<unsigned char>& screen);

    // Ends the server now, as when it is killed under its programs.
    void stop();

    // Whether error holds the line that Xlib writes on a program's standard error before
    // it ends the program, whose connection to this server has broken.
    bool brokenConnectionIn(const std::string& error) const;

private:
    pid_t serverPid = -1;
    std::string displayName;
    bool notInstalled = false;
};
