// Drops one file on an X window the way a file manager does, by the XDND
// protocol (version 5): enter, position, wait for the status, drop, hand
// over the file's URI when the target asks for the selection, and wait for
// the target to finish. For the window tests; xdotool cannot drag files.
//   xdnd_drop WINDOW_ID PATH      (exit 0 when the target took the drop)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

namespace {

Display* display;
Atom a_enter, a_position, a_status, a_drop, a_finished, a_selection, a_copy, a_uri_list;

void send_message(Window target, Window source, Atom type, long l1, long l2, long l3, long l4) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &e);
    XFlush(display);
}

// Waits (about five seconds at most) for the target's message, answering its
// request for the selection meanwhile.
bool wait_for(Atom message, const std::string& uri, XEvent* out) {
    for (int waited = 0; waited < 5000;) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == SelectionRequest) {
                // The target asks for the dropped data: the URI list.
                XSelectionRequestEvent* r = &e.xselectionrequest;
                XEvent reply;
                memset(&reply, 0, sizeof reply);
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r->requestor;
                reply.xselection.selection = r->selection;
                reply.xselection.target = r->target;
                reply.xselection.time = r->time;
                reply.xselection.property = None;
                if (r->target == a_uri_list) {
                    XChangeProperty(display, r->requestor, r->property, a_uri_list, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uri.data()), int(uri.size()));
                    reply.xselection.property = r->property;
                }
                XSendEvent(display, r->requestor, False, NoEventMask, &reply);
                XFlush(display);
            } else if (e.type == ClientMessage && e.xclient.message_type == message) {
                if (out) *out = e;
                return true;
            }
        }
        const timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        waited += 10;
    }
    return false;
}

// file:// and the path, every byte but the unreserved ones written %XX.
std::string file_uri(const char* path) {
    std::string uri = "file://";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        if (std::isalnum(*p) || std::strchr("/-._~", *p)) {
            uri += char(*p);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", *p);
            uri += escaped;
        }
    }
    return uri + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW_ID PATH\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const Window target = std::strtoul(argv[1], nullptr, 0);
    const std::string uri = file_uri(argv[2]);
    a_enter = XInternAtom(display, "XdndEnter", False);
    a_position = XInternAtom(display, "XdndPosition", False);
    a_status = XInternAtom(display, "XdndStatus", False);
    a_drop = XInternAtom(display, "XdndDrop", False);
    a_finished = XInternAtom(display, "XdndFinished", False);
    a_selection = XInternAtom(display, "XdndSelection", False);
    a_copy = XInternAtom(display, "XdndActionCopy", False);
    a_uri_list = XInternAtom(display, "text/uri-list", False);

    Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, a_selection, source, CurrentTime);

    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), 100, 100, &x, &y, &child);
    send_message(target, source, a_enter, 5L << 24, static_cast<long>(a_uri_list), 0, 0);
    send_message(target, source, a_position, 0, long(x) << 16 | y, CurrentTime, static_cast<long>(a_copy));
    XEvent status;
    if (!wait_for(a_status, uri, &status)) return 1;
    if (!(status.xclient.data.l[1] & 1)) return 1;  // the target refused
    send_message(target, source, a_drop, 0, CurrentTime, 0, 0);
    if (!wait_for(a_finished, uri, nullptr)) return 1;
    XCloseDisplay(display);
    return 0;
}
