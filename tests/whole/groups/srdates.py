"""The exact dates' fields as a blind user meets them, with Orca listening: Space on the
timeline's dates button opens Choose dates with the keyboard in its "From" field, and every
change the arrow keys make to a month or a day, in either field, is heard, back and forth, not
only the first."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re


def _date_field(panel, name):
    return find_matching(panel, lambda n: n.name == name and n.getRole() == pyatspi.ROLE_SPIN_BUTTON, limit=20)


def _changes_heard(orca, field, keys, what):
    """Presses each of `keys` on `field` and checks that Orca says the date it then holds."""
    for step, key in enumerate(keys):
        before = field_text(field)
        orca_caught_up(orca, f"srdates: {what}")
        since = orca.mark()
        send_keys(key)
        after = wait_until(lambda: (lambda now: now if now and now != before else None)(field_text(field)), 60)
        if not check(after is not None, f"srdates: {what}: {key} ({step + 1} of {len(keys)}) changes the date "
                                        f"({before!r})"):
            return
        heard = orca.wait_spoken(re.escape(after.strip()), since)
        orca_caught_up(orca, f"srdates: {what}")
        check(heard is not None, f"srdates: {what}: change {step + 1} of {len(keys)}, to {after!r}, is heard "
                                 f"(heard {orca.spoken_since(since)[-4:]})")


def check_date_fields_spoken():
    env = make_home("srdates", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("srdates", env)
    try:
        if orca is None:
            return
        chart = on_screen(frame, lambda n: n.name == "Conversation timeline", 60)
        if not check(chart is not None and press_action(chart, ("Press",)) and named_control(frame, "Done", 60) is not None,
                     "srdates: the timeline opens"):
            return
        dates = on_screen(frame, lambda n: (n.name or "").startswith("Dates, "), 60)
        if not check(dates is not None and take_keyboard(dates), "srdates: the timeline's dates button takes the keyboard"):
            return
        orca_caught_up(orca, "srdates")
        with FocusEvents() as focused:
            send_keys("space")
            field = focused.wait_for(lambda n: n.name == "From" and n.getRole() == pyatspi.ROLE_SPIN_BUTTON, since=0)
        if not check(field is not None, f"srdates: Space on the dates button gives the keyboard to the From field "
                                        f"({focus_said(frame)})"):
            return
        panel = field.parent
        while panel is not None and panel.getRole() != pyatspi.ROLE_DIALOG:
            panel = panel.parent
        later = panel and _date_field(panel, "To")
        if not check(later is not None, "srdates: Choose dates has a To field"):
            return
        # The month first (where the field's caret starts), then the day, back and forth over
        # dates heard before. From opens on the conversation's first day and To on its last,
        # so From goes up first and To down.
        _changes_heard(orca, field, ["Up", "Up", "Down", "Up", "Down"], "the From month")
        send_keys("Tab")
        _changes_heard(orca, field, ["Up", "Up", "Down", "Down", "Up"], "the From day")
        if check(take_keyboard(later), "srdates: the To field takes the keyboard"):
            _changes_heard(orca, later, ["Down", "Down", "Up", "Down"], "the To month")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srdates": check_date_fields_spoken}
