#!/usr/bin/python3
"""Lists the accessible tree of a running application's windows over AT-SPI, one line per object
(role and name, indented by depth), and fails when a control a person can act on has no name.

Usage: list-tree.py APPLICATION_NAME [--timeout SECONDS] [--window NAME]
  --window NAME   also fails unless a window of that name is listed with a named control in it
"""
import argparse
import sys
import time

import pyatspi

# Roles a person acts on, or whose state they need to hear: each of them must say what it is.
ACTIONABLE = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_LINK,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_PAGE_TAB,
}
# Qt exports a multi-line editor as a text object; it counts as a control when it can be edited.
EDITABLE_TEXT = {pyatspi.ROLE_TEXT}
# Whatever else takes keyboard focus is a control too; a window is named by its title bar.
WINDOWS = {pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW, pyatspi.ROLE_DIALOG, pyatspi.ROLE_APPLICATION}


def find_application(name, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == name and application.childCount > 0:
                return application
        time.sleep(0.5)
    return None


def needs_name(accessible, role):
    if role in ACTIONABLE:
        return True
    states = accessible.getState()
    if role in EDITABLE_TEXT and states.contains(pyatspi.STATE_EDITABLE):
        return True
    return states.contains(pyatspi.STATE_FOCUSABLE) and role not in WINDOWS


def named_controls(accessible, depth=0):
    count = 0
    try:
        for index in range(accessible.childCount):
            child = accessible.getChildAtIndex(index)
            if child is None or depth > 60:
                continue
            if needs_name(child, child.getRole()) and (child.name or "").strip():
                count += 1
            count += named_controls(child, depth + 1)
    except Exception:  # an object that went away while the tree was read
        pass
    return count


def walk(accessible, depth, nameless, seen):
    if accessible is None or depth > 60:
        return
    key = (accessible.path if hasattr(accessible, "path") else id(accessible))
    if key in seen:
        return
    seen.add(key)
    try:
        role = accessible.getRole()
        role_name = accessible.getRoleName()
        name = accessible.name or ""
        states = accessible.getState()
    except Exception as error:  # an object that went away while the tree was read
        print("  " * depth + f"(gone: {error})")
        return
    showing = states.contains(pyatspi.STATE_SHOWING)
    if not showing and depth > 1:
        return
    line = "  " * depth + f"[{role_name}] {name!r}"
    description = accessible.description or ""
    if description:
        line += f" — {description!r}"
    if needs_name(accessible, role) and not name.strip():
        line += "   <-- NO NAME"
        nameless.append(f"{role_name} at depth {depth}")
    print(line)
    for index in range(accessible.childCount):
        walk(accessible.getChildAtIndex(index), depth + 1, nameless, seen)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("application")
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--window", action="append", default=[])
    arguments = parser.parse_args()

    application = find_application(arguments.application, arguments.timeout)
    if application is None:
        print(f"list-tree: no application named {arguments.application!r} on the accessibility bus", file=sys.stderr)
        return 2
    nameless = []
    seen = set()
    windows = {}
    for index in range(application.childCount):
        window = application.getChildAtIndex(index)
        walk(window, 0, nameless, seen)
        if window is not None:
            windows[window.name] = named_controls(window)
    missing = [name for name in arguments.window if windows.get(name, 0) == 0]
    if missing:
        print(f"list-tree: no window with named controls called {', '.join(map(repr, missing))}; "
              f"the windows are {', '.join(map(repr, windows)) or 'none'}", file=sys.stderr)
        return 1
    if nameless:
        print(f"list-tree: {len(nameless)} control(s) without a name:", file=sys.stderr)
        for entry in nameless:
            print(f"  {entry}", file=sys.stderr)
        return 1
    print("list-tree: every control has a name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
