"""The relationship timeline in the running application, over a conversation too long for
ChatGPT's free plan: its button unfolds it, Ctrl+Alt+Shift+T trims the range to fit and the
button leaves, a screen reader's increase moves the start one bin earlier, and a drag across
the chart picks new dates and the transcript follows them."""

import datetime
import importlib.util
import re


def _journey():
    """The journey group's functions (the long home, rows, the fit sentence), loaded with the
    same helpers."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "journey.py")
    spec = importlib.util.spec_from_file_location("timeline_journey", path)
    module = importlib.util.module_from_spec(spec)
    module.__dict__.update({k: v for k, v in globals().items() if not k.startswith("__")})
    spec.loader.exec_module(module)
    return module


def _range_start(env):
    """The kept custom range's start, an ISO 8601 date and time (they sort as text)."""
    return conf_value(env, "restore.rangeStart") or None


def _kept_day(env, key):
    """The day of a kept range bound ("restore.rangeStart"/"restore.rangeEnd"); the whole
    application runs in UTC, where the kept text is written."""
    text = conf_value(env, key)
    return datetime.date.fromisoformat(text[:10]) if text else None


def _subtitle_days(journey, frame):
    """The two days the reading view's subtitle names ("March 4, 2024 to June 7, 2024"), or
    None while there is none."""
    found = re.search(r"([A-Z][a-z]+ \d{1,2}, \d{4}) to ([A-Z][a-z]+ \d{1,2}, \d{4})",
                      journey._transcript_text(frame)[:2000])
    if not found:
        return None
    return tuple(datetime.datetime.strptime(day, "%B %d, %Y").date() for day in found.groups())


def _act(node, name):
    """Runs the accessible action called `name` on `node`; True when it was there."""
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == name:
            actions.doAction(i)
            return True
    return False


def _drag(node, start, end):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    y = extents.y + extents.height * 3 // 4
    x0 = extents.x + int(extents.width * start)
    x1 = extents.x + int(extents.width * end)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x0), str(y), "mousedown", "1"], check=True)
    for step in range(1, 11):
        x = x0 + (x1 - x0) * step // 10
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True)
        time.sleep(0.03)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


def check_timeline():
    journey = _journey()
    env, index = journey._long_home("timeline", settings={"scope.targetID": "chatgpt", "scope.planName": "Free"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "timeline: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 10)[0]
        if not check(journey._open_row(frame, index), "timeline: the long conversation opens"):
            return
        frame = ready_frame()
        check(journey._fit_reads(frame, "Too long to paste into ChatGPT.", 30),
              f"timeline: too long for the free plan ({journey._fit_sentence(frame)!r})")

        def chart():
            return journey._on_screen(frame, lambda n: n.name == "Conversation timeline", 20)

        node = chart()
        if not check(node is not None, "timeline: the Conversation timeline button is on screen"):
            return
        check(_act(node, "Press"), "timeline: the button has a Press action")
        check(journey._button(frame, "Done", 10) is not None, "timeline: pressing it unfolds the chart with Done")
        check(journey._button(frame, "Trim to Fit", 10) is not None, "timeline: too long, it offers Trim to Fit")
        keep_shots(wid, "timeline-too-long")

        press_keys(wid, "ctrl+alt+shift+t")
        check(journey._fit_reads(frame, "Fits in one ChatGPT message.", 30),
              f"timeline: Ctrl+Alt+Shift+T trims it to fit ({journey._fit_sentence(frame)!r})")
        left = wait_until(lambda: journey._button(frame, "Trim to Fit", 0.3) is None, 10)
        still = None if left else journey._button(frame, "Trim to Fit", 0.3)
        check(left, "timeline: once it fits, Trim to Fit has gone" +
              (f" (still: {still.getRoleName()} under {still.parent.getRoleName()} {still.parent.name!r}, "
               f"{[s for s in still.getState().getStates()]})" if still is not None else ""))
        trimmed = wait_until(lambda: _range_start(env), 10, 0.25)
        check(trimmed is not None, f"timeline: the trimmed range is kept ({conf_value(env, 'restore.rangeStart')})")
        keep_shots(wid, "timeline-trimmed")

        node = chart()
        if check(node is not None and _act(node, "Increase"), "timeline: the chart has an Increase action"):
            earlier = wait_until(lambda: trimmed and (_range_start(env) or trimmed) < trimmed, 10, 0.25)
            check(bool(earlier), f"timeline: increase starts the range one bin earlier ({trimmed} → {_range_start(env)})")

        node = chart()
        if node is not None:
            before = _range_start(env)
            shown = _subtitle_days(journey, frame)
            _drag(node, 0.2, 0.5)
            moved = wait_until(lambda: _range_start(env) not in (None, before) and _range_start(env), 10, 0.25)
            check(bool(moved), f"timeline: a drag across the chart picks new dates ({before} → {_range_start(env)})")
            check(conf_value(env, "restore.preset") not in (None, "all"),
                  f"timeline: the dragged range is a custom one ({conf_value(env, 'restore.preset')})")
            start_day, end_day = _kept_day(env, "restore.rangeStart"), _kept_day(env, "restore.rangeEnd")

            def follows():
                days = _subtitle_days(journey, frame)
                return days if days and days != shown and start_day <= days[0] <= days[1] <= end_day else None
            check(bool(start_day and end_day and wait_until(follows, 30, 0.5)),
                  f"timeline: the transcript is written again for the dragged dates "
                  f"({shown} → {_subtitle_days(journey, frame)}, kept {start_day} to {end_day})")
            keep_shots(wid, "timeline-dragged")
    finally:
        stop(app)


GROUPS = {"timeline": check_timeline}
