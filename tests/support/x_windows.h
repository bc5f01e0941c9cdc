// Finding the game's window on the X server in tests. The full-screen driver
// shows the screen in a child of a root-sized window that has no name, so the
// window is found by its size.
#pragma once

#include <X11/Xlib.h>

inline Window findShownWindow (Display *display, Window parent, int width, int height)
{
    Window root, parentOut, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree (display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; i++)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.width == width && attributes.height == height)
            found = children[i];
        else
            found = findShownWindow (display, children[i], width, height);
    }
    if (children)
        XFree (children);
    return found;
}
