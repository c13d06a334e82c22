"""Redact All Flagged from the Conversation menu as a blind user gives it, with Orca listening,
on the long conversation with flagged items (a card number and a password among them): Return
pressed right after Down reaches the item, without waiting for the reader, is heard as the
redaction's result every time, and so is its undo."""

from steps import *  # noqa: F401,F403  (the shared steps)

import subprocess

PREFIX = "sr redact"
ITEM = "Redact All Flagged"


def _to_item(frame, focus):
    """Opens the Conversation menu and walks it with Down, each key followed until its item has
    the keyboard, to the item; whether it has it. The menu is opened with a click on the menu
    bar's item: Alt+C from xdotool races its own Alt release, which can close the menu again as
    it opens."""
    bar_item = find_matching(frame, lambda n: n.name == "Conversation" and n.parent is not None
                             and n.parent.getRole() == pyatspi.ROLE_MENU_BAR)
    menu = bar_item.getChildAtIndex(0) if bar_item is not None and bar_item.childCount else None
    if menu is None:
        return False
    click(bar_item)
    if not wait_until(lambda: menu.clearCache() or is_showing(menu), 60, 0.1):
        return False
    for _ in range(12):
        seen = focus.count()
        send_keys("Down")
        if focus.wait_for(lambda n: True, since=seen) is None:
            return False
        if focus.name() == ITEM:
            return True
    return False


def _redact_all_by_keys(orca, frame, round):
    """The item reached by Down and left again by Up, then Down and Return in one go; whether
    the result was heard."""
    view = transcript(frame)
    if not check(view is not None and take_keyboard(view), f"{PREFIX} {round}: the transcript takes the keyboard"):
        return False
    orca_heard_everything(orca, view, f"{PREFIX} {round}: before the menu")
    with FocusEvents() as focus:
        if not check(_to_item(frame, focus), f"{PREFIX} {round}: Down in the Conversation menu reaches {ITEM!r} "
                                            f"({focus.name()!r})"):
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
        _, frame, _, orca = started
        for round in range(1, 4):
            _redact_all_by_keys(orca, frame, round)


GROUPS = {"srredact": check_redact_all_spoken}
