#include "display/window/subclass/PendingUnsubclassList.h"

#include <new>

#include "command/CriticalSection.h"
#include "command/DriverGlobals.h"
#include "display/window/DisplayWindow.h"

namespace {

struct PendingNode {
    DisplayWindow* display;
    PendingNode* next;
};

// Under PendingUnsubclassLock.
PendingNode* g_head = nullptr;

PendingNode** LinkOf(DisplayWindow* display) {
    for (PendingNode** link = &g_head; *link != nullptr; link = &(*link)->next) {
        if ((*link)->display == display) {
            return link;
        }
    }
    return nullptr;
}

}  // namespace

DisplayWindow* AddPendingUnsubclass(DisplayWindow* display) {
    ScopedLock lock(PendingUnsubclassLock);
    if (LinkOf(display) != nullptr) {
        return display;
    }
    auto* node = new (std::nothrow) PendingNode{display, nullptr};
    if (node == nullptr) {
        return display;
    }
    PendingNode** tail = &g_head;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = node;
    display->pendingListed_ = true;
    return display;
}

DisplayWindow* RemovePendingWindow(DisplayWindow* display, HWND window) {
    ScopedLock lock(PendingUnsubclassLock);
    PendingNode** link = LinkOf(display);
    if (link == nullptr) {
        return nullptr;
    }
    if (display->RemovePendingWindowEntry(window)) {
        PendingNode* node = *link;
        *link = node->next;
        delete node;
        display->pendingListed_ = false;
    }
    return display;
}

DisplayWindow* FindPendingDisplay(HWND window, DisplayWindow* display) {
    ScopedLock lock(PendingUnsubclassLock);
    if (display != nullptr) {
        return LinkOf(display) != nullptr ? display : nullptr;
    }
    for (PendingNode* node = g_head; node != nullptr; node = node->next) {
        if (node->display->HasPendingWindow(window)) {
            return node->display;
        }
    }
    return nullptr;
}

long CountPendingUnsubclass() {
    ScopedLock lock(PendingUnsubclassLock);
    long count = 0;
    for (PendingNode* node = g_head; node != nullptr; node = node->next) {
        ++count;
    }
    return count;
}
