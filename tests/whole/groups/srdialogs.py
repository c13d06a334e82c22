"""Dialogs, Help and the Tab order as a blind user meets them, with Orca listening: a dialog
opened over the main window keeps Orca in it (the window's title is not read after it, which
would tell the user the dialog had closed); Help says how many topics a search found, enters
its topics on the first, opens an article with Return and reads it, and closes with Escape
from its search field; the timeline's controls and a tip come in the Tab order where they sit
on the page; the tour's card holds Tab and Return on its Back goes back."""

from steps import *  # noqa: F401,F403  (the shared steps)

import json
import re


def _start(name, settings=None):
    env = make_home(name, database=generated(3000, "home-3000.db"), settings=settings)
    return (env,) + start_with_orca(name, env)


def check_help_keys_spoken():
    """F1, a search typed with real keys, Down, Return, Tab and Escape in Ostrel Help."""
    env, app, frame, wid, orca = _start("srhelpkeys")
    try:
        if orca is None:
            return
        press_keys(wid, "F1")
        help_wid = named_window(app.pid, "Ostrel Help", 60)
        window = help_frame()
        if not check(help_wid is not None and window is not None, "srhelpkeys: F1 opens Ostrel Help"):
            return
        field = wait_until(lambda: find_matching(window, lambda n: n.name == "Search Help"
                                                 and n.getRole() == pyatspi.ROLE_TEXT, limit=20), 60)
        if not check(field is not None, "srhelpkeys: the search field is there"):
            return
        focus_window(help_wid)
        field.queryComponent().grabFocus()
        if not check(wait_until(lambda: is_focused(field), 60), "srhelpkeys: the search field has the keyboard"):
            return
        orca_caught_up(orca, "srhelpkeys")
        since = orca.mark()
        subprocess.run(["xdotool", "type", "--delay", "80", "copy"], check=True)
        wait_until(lambda: field_text(field) == "copy", 60)
        rows = wait_until(lambda: (lambda now: now if now and len(now) > 1 and "Quick Copy from any app" in now else None)(
            help_rows(window)), 60, 0.25) or []
        heard = orca.wait_spoken(rf"\b{len(rows)} topics found", since)
        orca_caught_up(orca, "srhelpkeys")
        check(bool(rows) and heard is not None,
              f"srhelpkeys: Orca says how many topics the search found ({len(rows)}; heard {orca.spoken_since(since)[-6:]})")

        # Down goes into the topics on the first one, which Orca says; the next Down the second.
        since = orca.mark()
        send_keys("Down")
        first = orca.wait_spoken(re.escape(rows[0]) if rows else "^$", since)
        orca_caught_up(orca, "srhelpkeys")
        check(first is not None, f"srhelpkeys: Down from the field says the first topic, “{rows[0] if rows else None}” "
                                 f"(heard {orca.spoken_since(since)[-6:]})")
        if len(rows) > 1:
            since = orca.mark()
            send_keys("Down")
            second = orca.wait_spoken(re.escape(rows[1]), since)
            orca_caught_up(orca, "srhelpkeys")
            check(second is not None and not any(rows[2:3] and rows[2] in line for line in orca.spoken_since(since)),
                  f"srhelpkeys: the next Down says the second topic, “{rows[1]}” (heard {orca.spoken_since(since)[-6:]})")

        # Return on the topic: the keyboard goes to its article, which Orca reads.
        since = orca.mark()
        send_keys("Return")
        article = focused_when(window, lambda n: n.getRole() == pyatspi.ROLE_PANEL and n.name == rows[1]) if len(rows) > 1 else None
        if check(article is not None, f"srhelpkeys: Return on a topic takes the keyboard to its article ({focus_said(window)})"):
            paragraph = wait_until(lambda: find_matching(article, lambda n: n.getRole() == pyatspi.ROLE_LABEL
                                                         and len((n.name or "").split()) > 6, limit=10), 60)
            words = " ".join((paragraph.name if paragraph else "").split()[:6])
            heard = orca.wait_spoken(re.escape(words), since) if words else None
            orca_caught_up(orca, "srhelpkeys")
            check(heard is not None, f"srhelpkeys: Orca reads the article (its words “{words}”; heard {orca.spoken_since(since)[-4:]})")
            # Back in the list, Tab reaches the article too.
            send_keys("shift+Tab")
            if check(focused_when(window, lambda n: n.getRole() in (pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_LIST)) is not None,
                     f"srhelpkeys: Shift+Tab from the article goes back to the topics ({focus_said(window)})"):
                send_keys("Tab")
                check(focused_when(window, lambda n: n.getRole() == pyatspi.ROLE_PANEL and n.name == rows[1]) is not None,
                      f"srhelpkeys: Tab from the topics reaches the article ({focus_said(window)})")

        # Escape in the search field closes Help.
        field.queryComponent().grabFocus()
        if check(wait_until(lambda: is_focused(field), 60), "srhelpkeys: the field takes the keyboard again"):
            send_keys("Escape")
            check(wait_until(lambda: help_frame(1) is None, 60), "srhelpkeys: Escape in the search field closes Help")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def _tab_round(frame, wid, start, rounds=120):
    """The names of the controls Tab reaches from `start` round the window back to it, in order,
    as AT-SPI's focus events tell."""
    focus_window(wid)
    start.queryComponent().grabFocus()
    wait_until(lambda: is_focused(start), 60)
    seen = []
    with FocusEvents() as focused:
        for _ in range(rounds):
            before = len(focused.nodes)
            send_keys("Tab")
            if not wait_until(lambda: (pump(), len(focused.nodes) > before)[1], 60, 0.05):
                break
            node = focused.last()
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


def _tour_card(frame, step, timeout=60):
    return focused_when(frame, lambda n: f"step {step} of 7." in (n.name or ""), timeout)


def check_tour_card_keys():
    """The tour's card holds Tab, and Return on its focused Back goes back."""
    env, app, frame, wid, orca = _start("srtourkeys", settings={"tour.seenVersion": "0"})
    try:
        if orca is None:
            return
        if not check(_tour_card(frame, 1) is not None, "srtourkeys: the tour begins with the keyboard on its card"):
            return
        for step in (2, 3):
            send_keys("Right")
            if not check(_tour_card(frame, step) is not None, f"srtourkeys: Right brings card {step}"):
                return
        card = wait_until(lambda: find_matching(frame, lambda n: n.name == "Tour" and is_showing(n), limit=30), 60)
        if not check(card is not None, "srtourkeys: the card is in the tree as “Tour”"):
            return
        reached = []
        with FocusEvents() as focused:
            for _ in range(6):
                before = len(focused.nodes)
                send_keys("Tab")
                if not wait_until(lambda: (pump(), len(focused.nodes) > before)[1], 60, 0.05):
                    break
                node = focused.last()
                reached.append((node_said(node), is_inside(node, card)))
        left = [said for said, inside in reached if not inside]
        check(reached and not left, f"srtourkeys: Tab stays on the card ({reached})")
        check(any("Skip tour" in said for said, _ in reached), f"srtourkeys: Tab reaches Skip tour ({reached})")

        back = find_matching(card, lambda n: n.name == "Back" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON, limit=10)
        if not check(back is not None, "srtourkeys: card 3 offers Back"):
            return
        back.queryComponent().grabFocus()
        if not check(wait_until(lambda: is_focused(back), 60), "srtourkeys: Back takes the keyboard"):
            return
        orca_caught_up(orca, "srtourkeys")
        since = orca.mark()
        send_keys("Return")
        check(_tour_card(frame, 2) is not None, f"srtourkeys: Return on Back brings card 2 back ({focus_said(frame)})")
        heard = orca.wait_spoken(r"How much, step 2 of 7", since)
        check(heard is not None, f"srtourkeys: and Orca reads it (heard {orca.spoken_since(since)[-4:]})")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def check_hidden_window_silent():
    """A copy made from the command line while the main window is closed is not announced from
    that window: nothing of it is heard when the window shows again."""
    env, app, frame, wid, orca = _start("srhidden", settings={"scope.targetID": "claude"})
    try:
        if orca is None:
            return
        listed = ostrel_command(env, "conversations")
        lines = [line for line in listed.stdout.splitlines() if line]
        if not check(listed.returncode == 0 and lines, f"srhidden: the running instance lists conversations ({listed.stderr.strip()})"):
            return
        first = json.loads(lines[0])
        press_keys(wid, "ctrl+w")
        if not check(wait_until(lambda: not main_windows(app.pid), 60), "srhidden: Ctrl+W closes the main window"):
            return
        orca_caught_up(orca, "srhidden")
        since = orca.mark()
        copied = ostrel_command(env, "copy", first["id"], "--how-much", "lastMonth")
        if not check(copied.returncode == 0 and copied.stdout.startswith("Copied"),
                     f"srhidden: the command line copies ({copied.returncode}: {copied.stdout!r} {copied.stderr.strip()})"):
            return
        opened = ostrel_command(env, "open", first["id"])
        back = wait_until(lambda: main_windows(app.pid), 60)
        if not check(opened.returncode == 0 and bool(back), f"srhidden: the main window comes back ({opened.stderr.strip()})"):
            return
        focus_window(back[0])
        frame = ready_frame()
        # What Orca says as the window comes back: its title, then what has the keyboard.
        heard = orca.wait_spoken(re.escape(frame.name) if frame is not None else "^$", since)
        focused = focused_when(frame, lambda n: True) if frame is not None else None
        if focused is not None and focused.name:
            orca.wait_spoken(re.escape(focused.name), since)
        orca_caught_up(orca, "srhidden")
        said = orca.spoken_since(since)
        check(heard is not None, f"srhidden: Orca reads the window as it comes back ({said[-6:]})")
        stale = [line for line in said if "Copied" in line or "Paste it into" in line]
        check(not stale, f"srhidden: the copy made while it was closed is not announced when it shows ({stale})")
    finally:
        if orca is not None:
            orca.stop()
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


def _stays_in_dialog(orca, frame, since, dialog, title, prefix):
    """Checks that after `dialog` was read (its name said since `since`) Orca stays in it: Tab
    there is spoken (Orca follows the keyboard in the dialog), and the main window's title is
    not read after the dialog (which tells the user the dialog has closed)."""
    with _Activations() as activations:
        orca_caught_up(orca, prefix)
        before = orca.mark()
        send_keys("Tab")
        node = focused_when(frame if dialog is None else dialog, lambda n: n.name and not n.getRole() == pyatspi.ROLE_DIALOG)
        told = orca.wait_spoken(re.escape(node.name), before) if node is not None else None
        orca_caught_up(orca, prefix)
        pump()
    heard = orca.spoken_since(since)
    opened = next((i for i, line in enumerate(heard) if dialog.name and dialog.name in line), 0)
    window = [line for line in heard[opened + 1:] if title and title in line]
    check(node is not None and told is not None,
          f"{prefix}: Tab in the dialog is spoken ({node_said(node)}; heard {heard[-6:]})")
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
            wait_until(lambda: not is_showing(composer), 60)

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
                send_keys("space")
                panel = on_screen(frame, lambda n: n.name == "Choose dates"
                                           and n.getRole() == pyatspi.ROLE_DIALOG, 60)
                if check(panel is not None, "srdialogs: Space on the dates opens Choose dates"):
                    heard = orca.wait_spoken(r"Choose dates", since)
                    check(heard is not None, f"srdialogs: Orca reads Choose dates as it opens ({orca.spoken_since(since)[-4:]})")
                    _stays_in_dialog(orca, frame, since, panel, title, "srdialogs: Choose dates")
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


GROUPS = {"srdialogs": check_dialogs_keep_orca, "srhelpkeys": check_help_keys_spoken, "srtaborder": check_tab_order, "srtourkeys": check_tour_card_keys,
          "srhidden": check_hidden_window_silent}
