"""Dialogs and the Tab order as a blind user meets them, with Orca listening: a dialog opened
over the main window keeps Orca in it (the window's title is not read after it, which would
tell the user the dialog had closed); the timeline's controls and a tip come in the Tab order
where they sit on the page."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re


def _start(name, settings=None):
    env = make_home(name, database=generated(3000, "home-3000.db"), settings=settings)
    return (env,) + start_with_orca(name, env)


def _tab_round(frame, wid, start, rounds=120):
    """The names of the controls Tab reaches from `start` round the window back to it, in order,
    as AT-SPI's focus events tell."""
    focus_window(wid)
    start.queryComponent().grabFocus()
    if not check(wait_until(lambda: is_focused(start), 60), f"srtaborder: the walk starts on {start.name!r}"):
        return []
    seen = []
    with FocusEvents() as focused:
        for _ in range(rounds):
            before = focused.count()
            send_keys("Tab")
            # The start's own focus may be told only now, on a loaded machine: not the key's.
            arrived = lambda: next((n for n in focused.nodes[before:] if seen or n != start), None)
            if not wait_until(lambda: (pump(), arrived())[1], 60, 0.05):
                break
            node = arrived()
            try:
                name = node.name
                if node.getRole() == pyatspi.ROLE_LIST_ITEM:
                    name = node.parent.name
            except Exception:  # gone while read
                continue
            if node == start or (seen and name == seen[0] and len(seen) > 3):
                break
            if not seen or seen[-1] != name:
                seen.append(name)
    return seen


def check_tab_order():
    """The timeline's controls, and a tip on the page header, sit in the Tab order where they
    sit on the page: after the choices above them, before Copy and the transcript."""
    env = make_home("srtaborder", database=generated(3000, "home-3000.db"),
                    settings={"tips.engine.event.redacted.donations": "1"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "srtaborder: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        tip = wait_until(lambda: find_matching(frame, lambda n: n.name == UNDO_TIP and is_showing(n)
                                               and n.getRole() == pyatspi.ROLE_PANEL, limit=30), 60)
        check(tip is not None, "srtaborder: the undo tip shows on the page header")
        chart = on_screen(frame, lambda n: n.name == "Conversation timeline", 60)
        if not check(chart is not None and press_action(chart, ("Press",)),
                     "srtaborder: the timeline opens"):
            return
        done = named_control(frame, "Done", 60)
        search = find_matching(frame, lambda n: n.name == "Search names and messages" and n.getRole() == pyatspi.ROLE_TEXT)
        if not check(done is not None and search is not None, "srtaborder: the open timeline and the search field"):
            return
        order = _tab_round(frame, wid, search)

        def where(test):
            return next((i for i, name in enumerate(order) if test(name or "")), None)
        dates = where(lambda n: n.startswith("Dates, "))
        finish = where(lambda n: n == "Done")
        timeline = where(lambda n: n == "Conversation timeline")
        close = where(lambda n: n == "Close")
        copy = where(lambda n: n.startswith("Copy for ") or n == "Save for Upload")
        choices = where(lambda n: n == "How much")
        said = f"(Tab order {order})"
        if not check(None not in (dates, finish, timeline, copy), f"srtaborder: Tab reaches Dates, Done, the timeline and Copy {said}"):
            return
        check(dates < finish < timeline < copy, f"srtaborder: Dates, Done and the timeline come before Copy {said}")
        if choices is not None:
            check(choices < dates, f"srtaborder: the timeline follows the choices above it {said}")
        if check(close is not None, f"srtaborder: Tab reaches the tip's close button {said}"):
            check(timeline < close < copy, f"srtaborder: the tip on the header comes after its controls, before Copy {said}")
    finally:
        stop(app)


class _Activations:
    """The main window's activations as AT-SPI tells them (object:state-changed:active on a
    frame), while listening: Orca takes one for the user going back to that window."""

    def __init__(self):
        self.seen = []

    def _heard(self, event):
        try:
            if event.detail1 == 1 and event.source is not None and event.source.getRole() == pyatspi.ROLE_FRAME:
                self.seen.append(event.source.name)
        except Exception:  # gone while read
            pass

    def __enter__(self):
        pyatspi.Registry.registerEventListener(self._heard, "object:state-changed:active")
        return self

    def __exit__(self, *_):
        pyatspi.Registry.deregisterEventListener(self._heard, "object:state-changed:active")


def _stays_in_dialog(orca, frame, since, dialog, title, prefix, key="Tab"):
    """Checks that after `dialog` was read (its name said since `since`) Orca stays in it: `key`
    (Tab) there takes the keyboard to a control of the dialog, as the key's own focus event
    tells, and Orca says it; and the main window's title is not read after the dialog (which
    tells the user the dialog has closed)."""
    with _Activations() as activations:
        orca_caught_up(orca, prefix)
        before = orca.mark()
        with FocusEvents() as focused:
            node = focused.after_key(key)
        inside = node is not None and is_inside(node, dialog)
        told = orca.wait_spoken(re.escape(node.name), before) if inside and node.name else None
        orca_caught_up(orca, prefix)
        pump()
    heard = orca.spoken_since(since)
    opened = next((i for i, line in enumerate(heard) if dialog.name and dialog.name in line), 0)
    window = [line for line in heard[opened + 1:] if title and title in line]
    check(inside, f"{prefix}: {key} in the dialog goes to a control of the dialog ({node_said(node)})")
    check(told is not None, f"{prefix}: {key} in the dialog is spoken ({node_said(node)}; heard {heard[-6:]})")
    check(not window and not activations.seen,
          f"{prefix}: Orca stays in the dialog: the window's title is not read after it "
          f"({window}; the window told as active again {activations.seen})")


def check_dialogs_keep_orca():
    """Write a Prompt, the exact dates and What's New over the main window: each is read as it
    opens and Orca stays in it."""
    env, app, frame, wid, orca = _start("srdialogs")
    try:
        if orca is None:
            return
        title = scoped_title(frame)
        # Write a Prompt, from its key.
        orca_caught_up(orca, "srdialogs")
        since = orca.mark()
        press_keys(wid, "ctrl+alt+p")
        composer = wait_until(lambda: find_matching(ostrel_app(), lambda n: n.name == "Write a Prompt"
                                                    and n.getRole() == pyatspi.ROLE_DIALOG and is_showing(n), limit=1), 60)
        if check(composer is not None, "srdialogs: Ctrl+Alt+P opens Write a Prompt"):
            heard = orca.wait_spoken(r"Write a Prompt", since)
            check(heard is not None, f"srdialogs: Orca reads Write a Prompt as it opens ({orca.spoken_since(since)[-4:]})")
            _stays_in_dialog(orca, frame, since, composer, title, "srdialogs: Write a Prompt")
            send_keys("Escape")
            check(wait_until(lambda: not is_showing(composer), 60), "srdialogs: Escape closes Write a Prompt")

        # The exact dates, from the open timeline.
        chart = on_screen(frame, lambda n: n.name == "Conversation timeline", 60)
        if check(chart is not None and press_action(chart, ("Press",)) and named_control(frame, "Done", 60) is not None,
                 "srdialogs: the timeline opens"):
            dates = on_screen(frame, lambda n: (n.name or "").startswith("Dates, "), 60)
            if check(dates is not None, "srdialogs: the timeline offers its dates"):
                dates.queryComponent().grabFocus()
                wait_until(lambda: is_focused(dates), 60)
                orca_caught_up(orca, "srdialogs")
                since = orca.mark()
                with FocusEvents() as focused:
                    send_keys("space")
                    panel = on_screen(frame, lambda n: n.name == "Choose dates"
                                               and n.getRole() == pyatspi.ROLE_DIALOG, 60)
                    moved = panel and focused.wait_for(lambda n: is_inside(n, panel), since=0)
                if check(panel is not None, "srdialogs: Space on the dates opens Choose dates"):
                    check(moved is not None, f"srdialogs: the keyboard goes into Choose dates ({focused.said()[-3:]}; "
                                             f"now {focus_said(frame)})")
                    heard = orca.wait_spoken(r"Choose dates", since)
                    check(heard is not None, f"srdialogs: Orca reads Choose dates as it opens ({orca.spoken_since(since)[-4:]})")
                    # The keyboard is on the From field's month: Tab goes on to its day, and
                    # Shift+Tab back out of the field to the control before it.
                    _stays_in_dialog(orca, frame, since, panel, title, "srdialogs: Choose dates", "shift+Tab")
                    send_keys("Escape")
                    wait_until(lambda: not is_showing(panel), 60)

        # What's New, from the Help menu.
        item = find_matching(frame, lambda n: n.name == "What\u2019s New in Ostrel" and n.getRole() == pyatspi.ROLE_MENU_ITEM,
                             limit=10)
        if check(item is not None, "srdialogs: the Help menu offers What's New"):
            focus_window(wid)
            orca_caught_up(orca, "srdialogs")
            since = orca.mark()
            press_action(item)
            sheet = wait_until(lambda: find_matching(frame, lambda n: n.name == "What\u2019s New in Ostrel 1.1"
                                                     and n.getRole() == pyatspi.ROLE_DIALOG and is_showing(n), limit=40), 60)
            if check(sheet is not None, "srdialogs: What's New opens"):
                heard = orca.wait_spoken(r"What\u2019s New in Ostrel 1\.1", since)
                check(heard is not None, f"srdialogs: Orca reads What's New as it opens ({orca.spoken_since(since)[-4:]})")
                _stays_in_dialog(orca, frame, since, sheet, title, "srdialogs: What's New")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srdialogs": check_dialogs_keep_orca, "srtaborder": check_tab_order}
