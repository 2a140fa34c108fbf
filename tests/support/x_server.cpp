#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

static const int startTimeoutMs = 60000;  // a loaded machine starts it slowly

// Reads the display number that Xvfb writes once it accepts connections; empty if it
// ends or does not write it within the timeout.
static std::string readDisplayNumber(int fd)
{
    std::string number;
    pollfd waiting = {fd, POLLIN, 0};
    char c;
    while (poll(&waiting, 1, startTimeoutMs) > 0 && read(fd, &c, 1) == 1 && c != '\n')
        number += c;
    return number;
}

XServer::XServer()
{
    notInstalled = system("command -v Xvfb >/dev/null") != 0;
    int ready[2];
    if (notInstalled || pipe(ready) < 0)
        return;
    std::string displayFd = std::to_string(ready[1]);
    std::string screenSize = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The test's process id as the display number: servers started side by side in
    // network namespaces of their own would otherwise all take :0 and compile their
    // keymaps into the same file. Listening on the abstract socket alone, and with no
    // lock file, a server leaves nothing in /tmp that another one could take over.
    std::string display = ":" + std::to_string(getpid());
    serverPid = fork();
    if (serverPid == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", displayFd.c_str(), "-screen",
               "0", screenSize.c_str(), "-nolisten", "tcp", "-nolisten", "unix", "-nolock",
               "-br", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number = serverPid > 0 ? readDisplayNumber(ready[0]) : "";
    close(ready[0]);
    if (!number.empty())
        displayName = ":" + number;
}

XServer::~XServer()
{
    stop();
}

void XServer::stop()
{
    if (serverPid <= 0)
        return;
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
    serverPid = -1;
}

bool XServer::brokenConnectionIn(const std::string& error) const
{
    // A write that meets the closed connection, or any other failed read or write.
    std::regex lost("X connection to " + displayName + " broken|" +
                    "XIO: +fatal IO error .* on X server \"" + displayName + "\"");
    return std::regex_search(error, lost);
}

std::vector<unsigned char> XServer::screen() const
{
    std::vector<unsigned char> pixels;
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return pixels;
    Window root = DefaultRootWindow(display);
    XWindowAttributes size;
    XGetWindowAttributes(display, root, &size);
    XImage* image = XGetImage(display, root, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
    // The screen is 24-bit true colour: red, green and blue bytes of 0xRRGGBB.
    for (int y = 0; y < size.height; y++)
        for (int x = 0; x < size.width; x++) {
            unsigned long pixel = XGetPixel(image, x, y);
            pixels.push_back((pixel & image->red_mask) >> 16);
            pixels.push_back((pixel & image->green_mask) >> 8);
            pixels.push_back(pixel & image->blue_mask);
        }
    XDestroyImage(image);
    XCloseDisplay(display);
    return pixels;
}

int XServer::whitePixels(const std::vector<unsigned char>& screen)
{
    int white = 0;
    for (size_t i = 0; i + 2 < screen.size(); i += 3)
        if (screen[i] == 255 && screen[i + 1] == 255 && screen[i + 2] == 255)
            white++;
    return white;
}
