"""Redact All Flagged from the Conversation menu as a blind user gives it, with Orca listening,
on the long conversation with flagged items (a card number and a password among them): Return
pressed right after Down reaches the item, without waiting for the reader, is heard as the
redaction's result every time, and so is its undo. Review, from the menu or from the warning
over a copy, takes the keyboard to the flagged item in the text and is heard as that item."""

from steps import *  # noqa: F401,F403  (the shared steps)

import subprocess

PREFIX = "sr redact"
ITEM = "Redact All Flagged"


def _to_item(frame, focus, item=ITEM):
    """Opens the Conversation menu and walks it with Down, each key followed until its item has
    the keyboard, to `item`; whether it has it. The menu is opened with a click on the menu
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
        if focus.name() == item:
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


REVIEW_ITEM = "Review Flagged Items"
# The flagged password of redaction_home's first conversation, heard with its kind and place.
REVIEW_HEARD = r"^notification Blue42skyline, password, 1 of 1\.?$"


def _reviewed(orca, frame, since, how):
    """After Review given `how`: the keyboard is on the text, and Orca says the flagged item."""
    text = focused_when(frame, lambda n: (n.name or "").startswith("Transcript, "))
    check(text is not None, f"sr review: {how} takes the keyboard to the text ({focus_said(frame)})")
    spoken(orca, REVIEW_HEARD, since, f"sr review: {how} is heard as the flagged item, its kind and its place")
    if text is not None:
        selection = transcript_selection(text)
        check(selection is not None and "Blue42skyline" in selection[2],
              f"sr review: {how} leaves the item selected in the text ({selection})")


def check_review_spoken():
    env = redaction_home("sr-review")
    app, frame, wid, orca = start_with_orca("sr-review", env)
    try:
        if orca is None:
            return
        listed = focused_when(frame, lambda n: n.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_ITEM))
        if not check(listed is not None, f"sr review: the list has the keyboard at start ({focus_said(frame)})"):
            return
        orca_heard_everything(orca, frame, "sr review: before the menu")
        with FocusEvents() as focus:
            if not check(_to_item(frame, focus, REVIEW_ITEM),
                         f"sr review: Down in the Conversation menu reaches {REVIEW_ITEM!r} ({focus.name()!r})"):
                send_keys("Escape")
                return
        since = orca.mark()
        send_keys("Return")
        _reviewed(orca, frame, since, "Review Flagged Items")

        # The warning over a copy, its keyboard on Review.
        hero = hero_button(frame, 60)
        if not check(hero is not None and take_keyboard(hero), "sr review: the Copy button takes the keyboard"):
            return
        orca_heard_everything(orca, hero, "sr review: before the copy")
        send_keys("space")
        review = focused_when(frame, lambda n: n.name == "Review" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if not check(review is not None, f"sr review: the warning opens on Review ({focus_said(frame)})"):
            return
        orca_heard_everything(orca, review, "sr review: the warning")
        since = orca.mark()
        send_keys("Return")
        _reviewed(orca, frame, since, "the warning's Review")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srredact": check_redact_all_spoken, "srreview": check_review_spoken}
