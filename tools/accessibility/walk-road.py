#!/usr/bin/python3
"""Walks the application's demo road as a person would, over AT-SPI: onboarding, sign-in with the e-mailed
code the local stand-in prints, connecting this Mac, the assistants and lid-closed steps, then the main
window's pages, a session's decision, a chat reply, lid-closed mode turned on for an hour and off again
(checked against what the development helper's recording sleep tool was asked), settings, profile, and
signing out. Takes a picture of
the screen at each stage and stops at the first stage that cannot be completed.

Usage: walk-road.py --standin-log FILE --screenshot PROGRAM --out FOLDER --sleep-calls FILE [--email ADDRESS]
"""
import argparse
import os
import re
import subprocess
import sys
import time

import pyatspi

APPLICATION = "Tolm for Mac"


class RoadError(Exception):
    pass


class Road:
    def __init__(self, arguments):
        self.arguments = arguments
        self.stage = 0
        self.walked = []

    # Finding things -------------------------------------------------------------------------------------

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(index)
            if candidate is not None and candidate.name == APPLICATION and candidate.childCount > 0:
                return candidate
        return None

    def nodes(self):
        found = []

        def walk(accessible, depth):
            try:
                if depth > 1 and not accessible.getState().contains(pyatspi.STATE_SHOWING):
                    return
                found.append(accessible)
                for index in range(accessible.childCount):
                    walk(accessible.getChildAtIndex(index), depth + 1)
            except Exception:  # an object that went away while the tree was read
                return

        application = self.application()
        if application is not None:
            walk(application, 0)
        return found

    def find(self, name, role=None):
        for accessible in self.nodes():
            try:
                matches = accessible.name == name if isinstance(name, str) else bool(name.match(accessible.name))
                if matches and (role is None or accessible.getRoleName() == role):
                    return accessible
            except Exception:
                continue
        return None

    def wait_for(self, name, role=None, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            accessible = self.find(name, role)
            if accessible is not None:
                return accessible
            time.sleep(0.25)
        shown = getattr(name, "pattern", name)
        raise RoadError(f"no {role or 'object'} named {shown!r} appeared within {timeout:.0f} s")

    def wait_for_content(self, pattern, timeout=15.0):
        # Text that is shown as the contents of a text object rather than as a name.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for accessible in self.nodes():
                try:
                    if pattern.search(accessible.queryText().getText(0, -1)):
                        return accessible
                except Exception:
                    continue
            time.sleep(0.25)
        raise RoadError(f"no text matching {pattern.pattern!r} appeared within {timeout:.0f} s")

    def wait_until_gone(self, name, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.find(name) is None:
                return
            time.sleep(0.25)
        raise RoadError(f"{name!r} still shows after {timeout:.0f} s")

    def texts(self):
        return [accessible.name for accessible in self.nodes() if accessible.name]

    # Acting -----------------------------------------------------------------------------------------------

    def press(self, name, role="push button", timeout=15.0):
        accessible = self.wait_for(name, role, timeout)
        action = accessible.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        for wanted in ("Press", "press", "click"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return
        self.click(name, role)

    def press_until(self, name, expected, role="push button"):
        # The first press can come before the window takes input; press again while nothing happens.
        for _ in range(3):
            self.press(name, role)
            try:
                return self.wait_for(expected, timeout=5.0)
            except RoadError:
                continue
        return self.wait_for(expected, timeout=1.0)

    def toggle(self, name, role="check box", timeout=15.0):
        # A page or a chat is chosen the way a screen reader chooses it: the check box's Toggle action.
        action = self.wait_for(name, role, timeout).queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        if "Toggle" not in names:
            raise RoadError(f"{name!r} offers no Toggle action, only {names}")
        action.doAction(names.index("Toggle"))

    def click(self, name, role=None, timeout=15.0):
        accessible = self.wait_for(name, role, timeout)
        extents = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2,
                                            pyatspi.MOUSE_B1C)

    def type_text(self, name, text, role=None):
        self.wait_for(name, role).queryEditableText().setTextContents(text)

    def menu(self, top, item):
        application = self.application()
        for window_index in range(application.childCount):
            window = application.getChildAtIndex(window_index)
            for child_index in range(window.childCount):
                bar = window.getChildAtIndex(child_index)
                if bar.getRoleName() != "menu bar":
                    continue
                for menu_index in range(bar.childCount):
                    menu = bar.getChildAtIndex(menu_index)
                    if menu.name != top or menu.childCount == 0:
                        continue
                    popup = menu.getChildAtIndex(0)
                    for item_index in range(popup.childCount):
                        entry = popup.getChildAtIndex(item_index)
                        if entry.name == item:
                            entry.queryAction().doAction(0)
                            return
        raise RoadError(f"no menu item {top} > {item}")

    def code_for(self, email, timeout=10.0):
        pattern = re.compile(r"e-mail code for " + re.escape(email) + r": (\d+)")
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.arguments.standin_log, encoding="utf-8", errors="replace") as log:
                codes = pattern.findall(log.read())
            if codes:
                return codes[-1]
            time.sleep(0.25)
        raise RoadError(f"the stand-in printed no code for {email}")

    def wait_for_sleep_call(self, call, after=None, timeout=20.0):
        # The development helper's recording sleep tool writes each call it would make, one a line.
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                with open(self.arguments.sleep_calls, encoding="utf-8") as calls:
                    lines = [line.split(" ", 1)[-1].strip() for line in calls]
            except FileNotFoundError:
                lines = []
            start = 0
            if after is not None:
                start = max((index + 1 for index, line in enumerate(lines) if line == after), default=None)
            if start is not None and call in lines[start:]:
                return
            time.sleep(0.25)
        raise RoadError(f"the recording sleep tool was not asked {call!r}")

    def picture(self, label):
        self.stage += 1
        path = os.path.join(self.arguments.out, f"{self.stage:02d}-{label}.png")
        time.sleep(0.4)  # let the last layout and paint settle
        subprocess.run([self.arguments.screenshot, path], check=False, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=20)
        return path

    def step(self, label, action):
        started = time.monotonic()
        try:
            action()
        except Exception as error:
            path = self.picture(label + "-failed")
            with open(path[:-4] + ".txt", "w", encoding="utf-8") as names:
                names.write("\n".join(self.texts()) + "\n")
            self.walked.append((label, False, path, str(error)))
            print(f"FAILED  {label}: {error} ({path})", flush=True)
            raise RoadError(label) from error
        path = self.picture(label)
        self.walked.append((label, True, path, ""))
        print(f"ok      {label} ({time.monotonic() - started:.1f} s, {path})", flush=True)

    # The road ---------------------------------------------------------------------------------------------

    def walk(self):
        email = self.arguments.email
        self.step("welcome", lambda: self.wait_for("Get started", "push button", 90))
        self.step("account", lambda: self.press_until("Get started", "Continue with email"))

        def ask_for_code():
            self.press("Continue with email")
            self.type_text("Email", email, "text")
            self.press("Email Me a Sign-In Code")
            self.wait_for("Code from the email", "text")

        self.step("email-code-sent", ask_for_code)

        def sign_in():
            self.type_text("Code from the email", self.code_for(email), "text")
            self.press("Sign In")
            self.wait_for(re.compile(r"Connect your Mac, step"), timeout=20)

        self.step("connect-this-mac", sign_in)
        self.step("mac-connected", lambda: self.wait_for("This Mac is connected.", timeout=60))
        self.step("assistants", lambda: (self.press("Continue"), self.wait_for("Check Again")))
        # The development helper counts as registered: the step offers "Finish".
        self.step("lid-closed-step",
                  lambda: (self.press("Continue"), self.wait_for("Not Now"), self.wait_for("Finish")))
        self.step("home", lambda: (self.press("Not Now"), self.wait_for("Home", "check box", 20)))

        def sessions():
            self.toggle(re.compile(r"Sessions(, \d+ waiting)?$"))
            self.wait_for("Filter sessions by assistant")

        self.step("sessions", sessions)

        def open_decision():
            self.click(re.compile(r"Codex, Run the test suite\?"), "list item")
            self.wait_for("Allow", "push button")

        self.step("session-decision", open_decision)

        def answer_decision():
            self.press("Allow")
            # Reviewing a decision does not select its session; once answered, the detail offers to open it.
            self.wait_for("Opening this session…", "label")

        self.step("decision-answered", answer_decision)

        def open_answered_session():
            self.press("Try Again")
            self.wait_until_gone("Opening this session…")

        self.step("answered-session-open", open_answered_session)

        def open_session():
            self.click(re.compile(r"Claude, Tidy the login form"), "list item")
            self.wait_for("Follow-up")
            self.wait_until_gone("Opening this session…")

        self.step("session-open", open_session)

        def follow_up():
            self.type_text("Follow-up", "Tidy the form's labels.")
            self.press("Send")
            self.wait_for_content(re.compile(r"This is the local stand-in\. Your task arrived"))

        self.step("session-follow-up", follow_up)
        self.step("projects", lambda: (self.toggle("Projects"), self.wait_for("Add folders")))

        def chat():
            self.toggle("Home")
            self.toggle("Plan for the week")
            self.wait_for("Only the review notes and the expense report.")
            if not self.wait_for("Plan for the week", "check box").getState().contains(pyatspi.STATE_CHECKED):
                raise RoadError("the open chat's row is not checked")

        self.step("chat", chat)

        def chat_reply():
            self.type_text("Ask Tolm…", "What should I do first on Monday?", "text")
            self.press("Send message")
            self.wait_for(re.compile(r"This is the local stand-in\."), timeout=20)

        self.step("chat-reply", chat_reply)
        self.step("lid-closed-page",
                  lambda: (self.toggle("Lid-closed mode"), self.wait_for("Keep awake")))

        def lid_closed_on():
            # The mode picker's "For a set time" starts at 1 hour.
            self.click(re.compile(r"^(Keep awake|While tasks run)$"), "combo box")
            time.sleep(0.5)
            self.click("For a set time")
            self.wait_for(re.compile(r"^(Duration|1 hour)$"), "combo box")
            self.press("Turn on")
            self.toggle("I understand")
            self.press("Keep My Mac Awake")
            self.wait_for("On · Your Mac stays awake", timeout=20)
            self.wait_for("Turn off")
            self.wait_for_sleep_call("-a disablesleep 1")

        self.step("lid-closed-on-1-hour", lid_closed_on)

        def lid_closed_off():
            self.press("Turn off")
            self.wait_for("Lid-closed mode is off", timeout=20)
            self.wait_for_sleep_call("-a disablesleep 0", after="-a disablesleep 1")

        self.step("lid-closed-off", lid_closed_off)
        self.step("settings", lambda: (self.menu("Tolm", "Settings…"), self.wait_for("Signed in as")))
        self.step("profile", lambda: (self.toggle("Profile"), self.wait_for("Your Macs")))

        def menu_bar_panel():
            # The tray sits in the top right corner of the screen (scripts/walk-road starts it).
            pyatspi.Registry.generateMouseEvent(self.arguments.screen_width - 16, 16, pyatspi.MOUSE_B1C)
            # The panel is a window of its own on the bus; its footer ends with Quit.
            self.wait_for("Quit", "push button")

        self.step("menu-bar-panel", menu_bar_panel)

        def panel_opens_window():
            self.press("Open Tolm")
            self.wait_until_gone("Quit")
            self.wait_for("Home", "check box")

        self.step("panel-opens-window", panel_opens_window)

        def sign_out():
            self.menu("Tolm", "Settings…")
            self.press("Sign Out")
            self.wait_for("Get started", "push button", 20)

        self.step("signed-out", sign_out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--standin-log", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--email", default="demo@example.com")
    parser.add_argument("--screen-width", type=int, default=1440)
    parser.add_argument("--sleep-calls", required=True)
    arguments = parser.parse_args()
    os.makedirs(arguments.out, exist_ok=True)
    road = Road(arguments)
    started = time.monotonic()
    try:
        road.walk()
    except RoadError:
        return 1
    finally:
        passed = sum(1 for entry in road.walked if entry[1])
        failed = len(road.walked) - passed
        print(f"walk-road: {time.monotonic() - started:.0f} s, pictures in {arguments.out}")
        print(f"{passed} passed, {failed} failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
