"""Redact All Flagged from the Conversation menu as a blind user gives it, with Orca listening,
on the long conversation with flagged items (a card number and a password among them): Return
pressed right after Down reaches the item, without waiting for the reader, is heard as the
redaction's result every time, and so is its undo."""

from steps import *  # noqa: F401,F403  (the shared steps)

import subprocess

PREFIX = "sr redact"
ITEM = "Redact All Flagged"


def _in_menu(node):
    try:
        return node is not None and node.getRole() == pyatspi.ROLE_MENU_ITEM and node.name != "Conversation"
    except Exception:  # gone while read
        return False


def _to_item(focus, wid):
    """Alt+C, then Down until the item has the keyboard; whether it has. Under Xvfb the menu at
    times closes again as Alt is let go: the keyboard is then back in the page, and the user
    opens it again."""
    for _ in range(3):
        press_keys(wid, "alt+c")
        if focus.wait_for(_in_menu) is None:
            continue
        for _ in range(12):
            if focus.name() == ITEM or not _in_menu(focus.last()):
                break
            seen = focus.count()
            send_keys("Down")
            focus.wait_for(lambda n: True, since=seen)
        if focus.name() == ITEM:
            return True
    return False


def _redact_all_by_keys(orca, frame, wid, round):
    """The item reached by Down and left again by Up, then Down and Return in one go; whether
    the result was heard."""
    view = transcript(frame)
    if not check(view is not None and take_keyboard(view), f"{PREFIX} {round}: the transcript takes the keyboard"):
        return False
    orca_heard_everything(orca, view, f"{PREFIX} {round}: before the menu")
    with FocusEvents() as focus:
        if not check(_to_item(focus, wid), f"{PREFIX} {round}: Alt+C and Down reach {ITEM!r} ({focus.name()!r})"):
            send_keys("Escape")
            return False
        seen = focus.count()
        send_keys("Up")
        focus.wait_for(lambda n: True, since=seen)
    since = orca.mark()
    # A practised user's Down and Return, the second before the reader has said the first.
    subprocess.run(["xdotool", "key", "Down", "Return"], check=True)
    heard = spoken(orca, r"^notification Redacted(?: \d+ items)?\.?$", since,
                   f"{PREFIX} {round}: Return right after Down on {ITEM!r} is heard as the redaction's result")
    orca_heard_everything(orca, frame, f"{PREFIX} {round}: after the redaction")
    since = orca.mark()
    send_keys("ctrl+z")
    spoken(orca, said("Undo Redact All"), since, f"{PREFIX} {round}: Ctrl+Z is heard as \"Undo Redact All\"")
    orca_heard_everything(orca, frame, f"{PREFIX} {round}: after the undo")
    return heard is not None


def check_redact_all_spoken():
    env, index = long_home("sr-redact", flagged=True)
    with long_conversation_with_orca("sr-redact", env, index, PREFIX) as started:
        if started is None:
            return
        _, frame, wid, orca = started
        for round in range(1, 4):
            _redact_all_by_keys(orca, frame, wid, round)


GROUPS = {"srredact": check_redact_all_spoken}
