"""The paper pictures as a screen reader finds them: one image named by its picture on the
welcome, question and guidance pages of a first run, on the access page a shut padlock whose
name turns to "An open padlock" when chat.db becomes readable, and on the Export All sheet
the picture of the files going out, gone again with the sheet."""

from steps import *  # noqa: F401,F403  (the shared steps)

import os


def _image_named(frame, names):
    """The showing image whose name is one of `names`, or None."""
    def test(node):
        try:
            return (node.getRole() == pyatspi.ROLE_IMAGE and node.name in names
                    and node.getState().contains(pyatspi.STATE_SHOWING))
        except Exception:  # gone while read
            return False
    return find_matching(frame, test, limit=20)


WELCOME = "Three grey message cards, an arrow, and one clean page"
ASK = "A clean page with a copper speech bubble at its corner"
ICLOUD = "A copper dot travels from an iPhone to a Mac"
EMPTY = "An empty paper tray with a copper coin beside it"
SHUT = "A closed padlock with a copper keyhole"
OPEN = "An open padlock"
EXPORT = "Message bubbles, a copper arrow, and a stack of pages"


def _in_any_window(names):
    """The showing image named one of `names` in any of the application's windows (the sheet
    may come as a window of its own), or None."""
    return next((image for image in (_image_named(f, names) for f in frames(ostrel_app())) if image), None)


def check_scene_images():
    env = make_home("scenes-first-run", first_run=True)
    app = start(env)
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        if not check(frame is not None, "scenes: the first run opens a window"):
            return
        showing_node(frame, "Get Started")
        check(wait_until(lambda: _image_named(frame, (WELCOME,)), 60) is not None,
              f"scenes: the welcome page shows the image \"{WELCOME}\"")
        press_named(frame, "Get Started")
        check(wait_until(lambda: _image_named(frame, (ASK,)), 60) is not None,
              f"scenes: the question page shows the image \"{ASK}\"")
        press_named(frame, "Continue")
        agree = showing_node(frame, "Agree and Continue")
        if not check(agree is not None, "scenes: the terms step follows"):
            return
        press_named(frame, "I have read and agree to the Terms of Use, Privacy Policy, and Acceptable Use Policy.")
        press_named(frame, "I understand Ostrel depends on macOS access to Messages, which an Apple update could change or break.")
        wait_until(lambda: agree.getState().contains(pyatspi.STATE_SENSITIVE), 60)
        agree.queryAction().doAction(0)
        guidance = showing_node(frame, "No Messages database on this computer yet", 60)
        if check(guidance is not None, "scenes: the guidance screen follows the terms"):
            shown = wait_until(lambda: _image_named(frame, (ICLOUD, EMPTY, WELCOME)), 60)
            check(shown is not None, f"scenes: the guidance screen shows its picture ({shown.name if shown else None})")
    finally:
        stop(app)

    chat_db, app = start_without_access("scenes-access")
    try:
        frame = access_page("scenes: ")
        if frame is None:
            return
        lock = wait_until(lambda: _image_named(frame, (SHUT,)), 60)
        if not check(lock is not None, f"scenes: the access page shows \"{SHUT}\""):
            return
        # The page says "You’re in" for a moment with the padlock open, then moves on: too
        # short a time for a search of the whole tree on a busy machine, so the names the
        # application announces are heard as they come, besides asking the padlock found above.
        heard = []

        def on_event(event):
            try:
                if event.source is not None and event.source.name == OPEN:
                    heard.append(event.source)
                child = event.any_data
                if hasattr(child, "name") and child.name == OPEN:
                    heard.append(child)
            except Exception:  # gone while read
                pass
        kinds = ("object:property-change:accessible-name", "object:children-changed", "object:state-changed:showing")
        pyatspi.Registry.registerEventListener(on_event, *kinds)

        def opened_now():
            pump()
            try:
                lock.clearCache()
                return bool(heard) or lock.name == OPEN
            except Exception:  # gone with its page
                return bool(heard)
        try:
            os.chown(chat_db, os.getuid(), os.getgid())
            opened = wait_until(lambda: opened_now() or _image_named(frame, (OPEN,)) is not None, 60, 0.02)
        finally:
            pyatspi.Registry.deregisterEventListener(on_event, *kinds)
        check(bool(opened), f"scenes: the padlock's name turns to \"{OPEN}\" once chat.db can be read")
    finally:
        stop(app)

    env = make_home("scenes-export-all", database=generated(3000, "home-3000.db"))
    with running(env, "scenes") as (app, frame, wid):
        if frame is None:
            return
        check(_in_any_window((EXPORT,)) is None, f"scenes: no \"{EXPORT}\" before Export All is asked for")
        press_keys(wid, "ctrl+shift+e")
        shown = wait_until(lambda: _in_any_window((EXPORT,)), 60)
        check(shown is not None, f"scenes: the Export All sheet shows the image \"{EXPORT}\"")
        if shown is not None:
            press_keys(wid, "Escape")
            check(bool(wait_until(lambda: _in_any_window((EXPORT,)) is None, 60)),
                  "scenes: the sheet's image goes with the sheet")


GROUPS = {"scenes": check_scene_images}
