"""Help, the tour's card and a hidden window as a blind user meets them, with Orca listening:
Help says how many topics a search found, enters its topics on the first, opens an article with
Return and reads it, and closes with Escape from its search field; the tour's card holds Tab and
Return on its Back goes back; a copy made while the main window is closed is not announced when
it shows again."""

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


def _tour_card(frame, step, timeout=60):
    return focused_when(frame, lambda n: f"step {step} of 7." in (n.name or ""), timeout)


def check_tour_card_keys():
    """The tour's card holds Tab, and Return on its focused Back goes back, the card heard as
    its words."""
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
        # The card is heard as its words: no role of a window's frame after them.
        check(heard is not None and not re.search(r"\bframe\.?$", heard),
              f"srtourkeys: the card is heard without a role after its words ({heard!r})")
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
        # What Orca says as the window comes back: down to the control with the keyboard.
        focused = focused_when(frame, lambda n: bool(n.name)) if frame is not None else None
        heard = orca.wait_spoken(re.escape(focused.name), since) if focused is not None else None
        orca_caught_up(orca, "srhidden")
        said = orca.spoken_since(since)
        check(heard is not None, f"srhidden: Orca reads the window as it comes back, down to the control with the "
                                 f"keyboard ({node_said(focused)}; heard {said[-6:]})")
        stale = [line for line in said if "Copied" in line or "Paste it into" in line]
        check(not stale, f"srhidden: the copy made while it was closed is not announced when it shows ({stale})")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srhelpkeys": check_help_keys_spoken, "srtourkeys": check_tour_card_keys, "srhidden": check_hidden_window_silent}
