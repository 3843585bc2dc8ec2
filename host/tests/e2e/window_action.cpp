// Acts on the shown top-level window with the given title, as a user would:
//   window_action "<title>" close       the window manager's close button (WM_DELETE_WINDOW)
//   window_action "<title>" click X Y   a left click at X, Y inside the window
//   window_action "<title>" find        nothing: only whether the window is shown
//   window_action "<title>" enter       the Return key
// Exit status 0 when the window was found.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads _NET_WM_NAME as UTF8_STRING, up to 1024 32-bit units. A window without the property gives
// an empty title, which a non-empty wanted title never matches.
std::string title_of(Display *display, Window window) {
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    title.assign(reinterpret_cast<char *>(data), count);
    XFree(data);
  }
  return title;
}

// Depth-first search below root that stops at the first match. A window is taken only when its
// title matches and it is viewable. Otherwise its own children are searched, so a nested match is
// still found. 0 means none was found.
Window find(Display *display, Window root, const std::string &title) {
  Window parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count))
    return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // GTK also names an unmapped leader window; only the shown one takes the message.
    if (title_of(display, children[i]) == title &&
        XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable)
      found = children[i];
    else
      found = find(display, children[i], title);
  }
  if (children)
    XFree(children);
  return found;
}

// Builds the same WM_PROTOCOLS client message a window manager sends for its close button. With
// NoEventMask the event goes to the client that created the window.
void send_close(Display *display, Window window) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
}

// A press and then a release of button 1 at window-relative x, y. The release carries Button1Mask
// because the button is down at that moment. Each event is flushed at once, so the two leave in
// order.
void send_click(Display *display, Window window, int x, int y) {
  for (const int type : {ButtonPress, ButtonRelease}) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xbutton.type = type;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
               &event);
    XFlush(display);
  }
}

// The keycode for Return is looked up in the display's keymap, so the key is right for the running
// server's layout.
void send_return(Display *display, Window window) {
  for (const int type : {KeyPress, KeyRelease}) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xkey.type = type;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    event.xkey.same_screen = True;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    XFlush(display);
  }
}

} // namespace

// Exit codes: 2 for unknown arguments, 3 when no display opens, 1 when the window is not found, 0
// otherwise.
int main(int argc, char **argv) {
  const bool close = argc == 3 && std::strcmp(argv[2], "close") == 0;
  const bool click = argc == 5 && std::strcmp(argv[2], "click") == 0;
  const bool find_only = argc == 3 && std::strcmp(argv[2], "find") == 0;
  const bool enter = argc == 3 && std::strcmp(argv[2], "enter") == 0;
  if (!close && !click && !find_only && !enter)
    return 2;
  Display *display = XOpenDisplay(nullptr);
  if (!display)
    return 3;
  const Window window = find(display, DefaultRootWindow(display), argv[1]);
  if (!window) {
    // "find" stays silent on a miss, so a script can poll it until the window shows.
    if (!find_only)
      std::fprintf(stderr, "no window titled %s\n", argv[1]);
    return 1;
  }
  if (close)
    send_close(display, window);
  else if (click)
    send_click(display, window, std::atoi(argv[3]), std::atoi(argv[4]));
  else if (enter)
    send_return(display, window);
  // Sent events are flushed before the connection closes.
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}
