"""The relationship timeline in the running application, over a conversation too long for
ChatGPT's free plan: its button unfolds it, Ctrl+Alt+Shift+T trims the range to fit and the
button leaves, a screen reader's increase moves the start one bin earlier, a drag across the
chart picks new dates and the transcript follows them, and exact dates typed From after To
(over each field's whole text) keep both days."""

from steps import *  # noqa: F401,F403  (the shared steps)

import datetime
import re
import sqlite3


def _range_start(env):
    """The kept custom range's start, an ISO 8601 date and time (they sort as text)."""
    return conf_value(env, "restore.rangeStart") or None


def _kept_day(env, key):
    """The day of a kept range bound ("restore.rangeStart"/"restore.rangeEnd"); the whole
    application runs in UTC, where the kept text is written."""
    text = conf_value(env, key)
    return datetime.date.fromisoformat(text[:10]) if text else None


def _subtitle_days(frame):
    """The two days the reading view's subtitle names ("March 4, 2024 to June 7, 2024"), or
    None while there is none."""
    # The subtitle keeps each date whole with no-break spaces.
    found = re.search(r"([A-Z][a-z]+[ \u00a0]\d{1,2},[ \u00a0]\d{4}) to ([A-Z][a-z]+[ \u00a0]\d{1,2},[ \u00a0]\d{4})",
                      transcript_text(frame)[:2000])
    if not found:
        return None
    return tuple(datetime.datetime.strptime(day.replace("\u00a0", " "), "%B %d, %Y").date()
                 for day in found.groups())


def _act(node, name):
    """Runs the accessible action called `name` on `node`; True when it was there."""
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == name:
            actions.doAction(i)
            return True
    return False


def _message_days(index):
    """The days (UTC) on which the long conversation has messages, oldest first."""
    path = os.path.join(WORK, "timeline.db")
    db = sqlite3.connect(path)
    try:
        rows = chat_messages(db, conversations_of(path)[index]["chatIDs"])
    finally:
        db.close()
    apple_epoch = 978307200
    return sorted({datetime.datetime.fromtimestamp(date / 1e9 + apple_epoch, datetime.timezone.utc).date()
                   for _, date in rows if date is not None})


def _kept_moment(env, key):
    """A kept range bound as a date and time, or None."""
    text = conf_value(env, key)
    return datetime.datetime.fromisoformat(text[:19]) if text else None


def _short_day(day):
    """A day as US English writes it short, as the date fields show it ("6/7/24")."""
    return f"{day.month}/{day.day}/{day.year % 100:02d}"


def _type_day(wid, field, day):
    """Types `day` over a date field's whole text (Ctrl+A first), as a user does."""
    type_into(wid, field, _short_day(day), select_all=True)


def _named_days(name):
    """The month and day of the two days a range control's name gives ("Dates, Mar 3 to Mar
    10, 2024", "Dates, Dec 30, 2023 to Jan 2, 2024"), or None."""
    found = re.fullmatch(r"Dates, ([A-Z][a-z]{2}) (\d{1,2})(?:, \d{4})? to ([A-Z][a-z]{2}) (\d{1,2})(?:, \d{4})?", name)
    return ((found[1], int(found[2])), (found[3], int(found[4]))) if found else None


def _drag(node, start, end):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    y = extents.y + extents.height * 3 // 4
    x0 = extents.x + int(extents.width * start)
    x1 = extents.x + int(extents.width * end)
    move_pointer(x0, y)
    subprocess.run(["xdotool", "mousedown", "1"], check=True)
    for step in range(1, 11):
        move_pointer(x0 + (x1 - x0) * step // 10, y)
        time.sleep(0.03)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def check_timeline():
    env, index = long_home("timeline", settings={"scope.targetID": "chatgpt", "scope.planName": "Free"})
    with running(env, "timeline") as (app, frame, wid):
        if frame is None:
            return
        if not check(open_row(frame, index), "timeline: the long conversation opens"):
            return
        frame = ready_frame()
        check(fit_reads(frame, "Too long to paste into ChatGPT.", 60),
              f"timeline: too long for the free plan ({fit_sentence(frame)!r})")

        def chart():
            return on_screen(frame, lambda n: n.name == "Conversation timeline", 60)

        node = chart()
        if not check(node is not None, "timeline: the Conversation timeline button is on screen"):
            return
        check(_act(node, "Press"), "timeline: the button has a Press action")
        check(named_control(frame, "Done", 60) is not None, "timeline: pressing it unfolds the chart with Done")
        check(named_control(frame, "Trim to Fit", 60) is not None, "timeline: too long, it offers Trim to Fit")
        keep_shots(wid, "timeline-too-long")

        press_keys(wid, "ctrl+alt+shift+t")
        check(fit_reads(frame, "Fits in one ChatGPT message.", 60),
              f"timeline: Ctrl+Alt+Shift+T trims it to fit ({fit_sentence(frame)!r})")
        left = wait_until(lambda: named_control(frame, "Trim to Fit", 0.3) is None, 60)
        still = None if left else named_control(frame, "Trim to Fit", 0.3)
        check(left, "timeline: once it fits, Trim to Fit has gone" +
              (f" (still: {still.getRoleName()} under {still.parent.getRoleName()} {still.parent.name!r}, "
               f"{[s for s in still.getState().getStates()]})" if still is not None else ""))
        trimmed = wait_until(lambda: _range_start(env), 60, 0.25)
        check(trimmed is not None, f"timeline: the trimmed range is kept ({conf_value(env, 'restore.rangeStart')})")
        keep_shots(wid, "timeline-trimmed")

        node = chart()
        if check(node is not None and _act(node, "Increase"), "timeline: the chart has an Increase action"):
            earlier = wait_until(lambda: trimmed and (_range_start(env) or trimmed) < trimmed, 60, 0.25)
            check(bool(earlier), f"timeline: increase starts the range one bin earlier ({trimmed} → {_range_start(env)})")

        node = chart()
        if node is not None:
            before = _range_start(env)
            shown = _subtitle_days(frame)
            _drag(node, 0.2, 0.5)
            moved = wait_until(lambda: _range_start(env) not in (None, before) and _range_start(env), 60, 0.25)
            check(bool(moved), f"timeline: a drag across the chart picks new dates ({before} → {_range_start(env)})")
            check(conf_value(env, "restore.preset") not in (None, "all"),
                  f"timeline: the dragged range is a custom one ({conf_value(env, 'restore.preset')})")
            start_day, end_day = _kept_day(env, "restore.rangeStart"), _kept_day(env, "restore.rangeEnd")

            def follows():
                days = _subtitle_days(frame)
                return days if days and days != shown and start_day <= days[0] <= days[1] <= end_day else None
            check(bool(start_day and end_day and wait_until(follows, 60, 0.5)),
                  f"timeline: the transcript is written again for the dragged dates "
                  f"({shown} → {_subtitle_days(frame)}, kept {start_day} to {end_day})")
            keep_shots(wid, "timeline-dragged")

        # Exact dates with From after To: both days are kept, the earlier one's start to the
        # later one's end, and the transcript opens on the one and ends on the other.
        days = _message_days(index)
        node = chart()
        if check(len(days) > 10 and node is not None and _act(node, "Press"),
                 "timeline: pressing the unfolded chart opens the exact dates"):
            def field(name):
                return on_screen(frame, lambda n: n.name == name and n.getRole() == pyatspi.ROLE_SPIN_BUTTON, 60)
            from_field, to_field = field("From"), field("To")
            popover = on_screen(frame, lambda n: n.name == "Choose dates" and n.getRole() == pyatspi.ROLE_DIALOG, 1)
            check(popover is not None, "timeline: the exact dates are the dialog \"Choose dates\" inside the window")
            if check(from_field is not None and to_field is not None,
                     "timeline: the exact dates' From and To fields are found by name"):
                earlier, later = days[len(days) // 2], days[len(days) // 2 + 5]
                _type_day(wid, from_field, later)
                _type_day(wid, to_field, earlier)
                check((field_text(from_field), field_text(to_field)) == (_short_day(later), _short_day(earlier)),
                      f"timeline: From reads {later}, after To {earlier} "
                      f"({field_text(from_field)!r}, {field_text(to_field)!r})")
                keep_shots(wid, "timeline-exact-dates")
                to_field.queryComponent().grabFocus()
                time.sleep(0.3)
                subprocess.run(["xdotool", "key", "Return"], check=True)
                wanted = (datetime.datetime.combine(earlier, datetime.time(0, 0, 0)),
                          datetime.datetime.combine(later, datetime.time(23, 59, 59)))
                kept = wait_until(lambda: (lambda k: k if k == wanted else None)(
                    (_kept_moment(env, "restore.rangeStart"), _kept_moment(env, "restore.rangeEnd"))), 10, 0.25)
                check(kept == wanted, f"timeline: From after To keeps {earlier} 00:00:00 to {later} 23:59:59 "
                                      f"({conf_value(env, 'restore.rangeStart')} to {conf_value(env, 'restore.rangeEnd')})")
                shown = wait_until(lambda: (lambda d: d if d == (earlier, later) else None)(
                    _subtitle_days(frame)), 30, 0.5)
                check(shown == (earlier, later), f"timeline: the transcript names both days, {earlier} to {later} "
                                                 f"({_subtitle_days(frame)})")
                dates = on_screen(frame, lambda n: n.name.startswith("Dates, "), 60)
                check(dates is not None and _named_days(dates.name) == ((earlier.strftime("%b"), earlier.day),
                                                                         (later.strftime("%b"), later.day)),
                      f"timeline: the range control names both days ({dates.name if dates else None!r})")


GROUPS = {"timeline": check_timeline}
