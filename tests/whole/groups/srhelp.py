"""Help, Settings, the setup's links and the tips as a blind user meets them, with GNOME's screen
reader (Orca) listening where speech matters: typing in a help search keeps the keyboard and the
reader in the field while the topics filter; every control that takes the keyboard in Settings
and Help has a name; the terms' links are spoken as links on Tab; a tip is reached with Tab,
named, closed from the keyboard, and the keyboard goes back where it was."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re

import speech


def _type_keeps_field(orca, wid, field, word, rows, prefix):
    """Types `word` into `field` with real keys: the keyboard and the reader stay in the field
    while `rows()` (the names listed for the search) filters, and Orca says no listed row."""
    orca_caught_up(orca, prefix)
    focus_window(wid)
    field.queryComponent().grabFocus()
    if not check(wait_until(lambda: is_focused(field), 60), f"{prefix}: the search field has the keyboard"):
        return
    orca_caught_up(orca, prefix)
    since = orca.mark()
    unfiltered = rows() or []

    def filtered():
        # The list once the search has narrowed it: fewer rows than before, among them a match.
        now = rows()
        return now if now and len(now) < len(unfiltered) and any(word in n.lower() for n in now) else None
    with FocusEvents() as focused:
        subprocess.run(["xdotool", "type", "--delay", "80", word], check=True)
        typed = wait_until(lambda: (lambda now: now if now == word else None)(field_text(field)), 60)
        listed = wait_until(filtered, 60, 0.25)
        orca_heard_everything(orca, field, prefix + ": after typing")
        moved = [said for said, node in zip(focused.said(), focused.nodes) if node != field]
    check(typed == word, f"{prefix}: the field reads {word!r} ({field_text(field)!r})")
    check(bool(listed), f"{prefix}: typing {word!r} narrows the {len(unfiltered)} topics to its own ({rows()})")
    listed = listed or unfiltered
    check(not moved, f"{prefix}: typing sends no focus event from anything but the field ({moved[:6]})")
    check(is_focused(field), f"{prefix}: the field keeps the keyboard")
    heard = orca.spoken_since(since)
    rows_heard = [line for line in heard if any(row and row in line.lower() for row in listed)]
    check(not rows_heard, f"{prefix}: Orca says no topic row while the user types ({rows_heard[:4]}; heard {heard[-8:]})")
    check(any((line.strip() and line.strip() in word) or word in line for line in heard),
          f"{prefix}: Orca stays with the field, echoing what is typed ({heard[-8:]})")


def _menu_item_names(menu):
    try:
        menu.clearCache()
        return [menu.getChildAtIndex(i).name for i in range(menu.childCount)]
    except Exception:  # changed while read
        return None


def _check_help_window(app, orca):
    press_keys(wait_until(lambda: main_windows(app.pid), 60)[0], "F1")
    wid = named_window(app.pid, "Ostrel Help", 60)
    window = help_frame()
    if not check(wid is not None and window is not None, "sr help: F1 opens Ostrel Help"):
        return
    field = wait_until(lambda: find_matching(window, lambda n: n.name == "Search Help"
                                             and n.getRole() == pyatspi.ROLE_TEXT, limit=20), 60)
    if not check(field is not None, "sr help: the Help window's search field is in the tree"):
        return
    wait_until(lambda: help_rows(window, 20), 60)
    _type_keeps_field(orca, wid, field, "export", lambda: [r.lower() for r in (help_rows(window, 20) or [])],
                      "sr help window")
    # Every control the keyboard can reach names itself, with a search and without one.
    shown = {"export": lambda: "Export files and Export All" in (help_rows(window, 20) or []),
             "zqxj": lambda: showing_node(window, "No Results for \u201czqxj\u201d", 0) is not None,
             "": lambda: len(help_rows(window, 20) or []) == 9}
    for query, where in (("export", "searching"), ("zqxj", "finding nothing"), ("", "listing every topic")):
        field.queryEditableText().setTextContents(query)
        check(wait_until(shown[query], 60, 0.25), f"sr help: the Help window shows its topics for {query!r}")
        unnamed = unnamed_focusable(window)
        check(not unnamed, f"sr help: every focusable node of the Help window, {where}, has a name ({unnamed[:8]})")
    _check_tab_stops(wid, window, "sr help: the Help window")
    # The support site's link is spoken as a link when the keyboard reaches it.
    link = find_matching(window, lambda n: n.name == "Visit the Support Site", limit=20)
    if check(link is not None and link.getRole() == pyatspi.ROLE_LINK,
             f"sr help: \u201cVisit the Support Site\u201d is a link ({node_said(link)})"):
        focus_window(wid)
        orca_caught_up(orca, "sr help: before the support link")
        since = orca.mark()
        link.queryComponent().grabFocus()
        heard = orca.wait_spoken(r"Visit the Support Site link", since)
        orca_caught_up(orca, "sr help: the support link")
        check(heard is not None, f"sr help: Orca says \u201cVisit the Support Site link\u201d "
                                 f"(heard {orca.spoken_since(since)[-4:]})")


def _check_help_menu(app, frame, orca):
    """The Help menu's own search field: typing in the open menu hands it the keyboard, which it
    keeps while the topics listed under it change, as AT-SPI's focus events tell."""
    wid = wait_until(lambda: main_windows(app.pid), 60)[0]
    bar_item, menu = help_menu(frame)
    if not check(menu is not None, "sr help menu: the menu bar has the Help menu"):
        return
    word = "export"
    with FocusEvents() as focused:
        # The application tells of focus once it knows someone listens: a control given the
        # keyboard, and heard, shows it does before the menu opens.
        sidebar = find_matching(frame, lambda n: n.name == "Search names and messages" and n.getRole() == pyatspi.ROLE_TEXT)
        focus_window(wid)
        if sidebar is not None:
            sidebar.queryComponent().grabFocus()
        check(focused.wait_for(lambda n: n == sidebar, 60, since=0) is not None,
              f"sr help menu: focus events are heard ({focused.said()[:4]})")
        heard_before = len(focused.nodes)
        # Opened with a click on the menu bar's item (Alt+H from xdotool races its own Alt
        # release, which can close the menu again as it opens).
        click(bar_item)
        if not check(wait_until(lambda: menu.clearCache() or is_showing(menu), 60, 0.1), "sr help menu: it opens"):
            return
        unfiltered = wait_until(lambda: _menu_item_names(menu), 60, 0.1)
        orca_caught_up(orca, "sr help menu: the menu open")
        since = orca.mark()
        subprocess.run(["xdotool", "type", "--delay", "80", word], check=True)
        field = focused.wait_for(lambda n: n.name == "Search Help" and n.getRole() == pyatspi.ROLE_TEXT, 60,
                                 since=heard_before)
        if not check(field is not None, f"sr help menu: typing hands its search field the keyboard "
                                        f"({focused.said()[:6]})"):
            send_keys("Escape")
            return
        typed = wait_until(lambda: (lambda now: now if now == word else None)(field_text(field)), 60)
        listed = wait_until(lambda: (lambda rows: rows if rows and rows != unfiltered
                                     and "Export files and Export All" in rows else None)(_menu_item_names(menu)), 60, 0.25)
        # Once the first key has handed the field the keyboard, nothing else takes it.
        after = focused.nodes[next(i for i, n in enumerate(focused.nodes) if i >= heard_before and n == field):]
        moved = [node_said(n) for n in after if n != field]
    check(typed == word, f"sr help menu: the field reads {word!r} ({field_text(field)!r})")
    check(listed is not None, f"sr help menu: typing lists the matching topics in place of {unfiltered} "
                              f"({_menu_item_names(menu)})")
    check(is_focused(field) and not moved,
          f"sr help menu: the field keeps the keyboard while the topics change ({moved[:6]}; "
          f"all focus events {focused.said()[:8]})")
    orca_heard_everything(orca, field, "sr help menu: after typing")
    heard = orca.spoken_since(since)
    check(any("Search Help" in line for line in heard), f"sr help menu: Orca says the field as it takes the keyboard ({heard[-8:]})")
    topics = [line for line in heard if "Export files and Export All" in line or "Show All Help Topics" in line]
    check(not topics, f"sr help menu: Orca says no topic while the user types ({topics[:3]}; heard {heard[-8:]})")
    send_keys("Escape")


def _check_tab_stops(wid, window, where, rounds=60):
    """Tab from the window's first control all the way round: each stop names itself."""
    focus_window(wid)
    nameless = []
    seen = []
    stuck = None
    with FocusEvents() as focused:
        for _ in range(rounds):
            before = len(focused.nodes)
            send_keys("Tab")
            if not wait_until(lambda: (pump(), len(focused.nodes) > before)[1], 60, 0.05):
                stuck = seen[-1:] or ["the start"]
                break
            node = focused.last()
            try:
                if not is_inside(node, window):
                    continue
                name, role = node.name, node.getRoleName()
            except Exception:  # gone while read
                continue
            if role == "list item":
                name = name or (node.parent.name if node.parent is not None else "")
            if not (name or "").strip():
                nameless.append(f"{role} under {node.parent.name if node.parent is not None else None!r}")
            key = (role, name)
            if key in seen and len(seen) > 3 and key == seen[0]:
                break
            seen.append(key)
        events = focused.said()
    check(bool(seen), f"{where}: Tab moves the keyboard through its controls ({seen[:4]}; focus events {events[:6]})")
    check(stuck is None, f"{where}: each Tab moves the keyboard (not after {stuck})")
    check(not nameless, f"{where}: every Tab stop has a name ({nameless[:6]}; stops {seen[:10]})")


def check_sr_help():
    env = make_home("sr-help", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("sr-help", env, "sr help")
    try:
        if orca is None:
            return
        _check_help_menu(app, frame, orca)
        _check_help_window(app, orca)
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


def check_sr_settings():
    """Settings, each tab: every focusable node on screen, and every Tab stop, has a name."""
    env = make_home("sr-settings", database=generated(3000, "home-3000.db"))
    app = start(env)
    try:
        if not check(ready_frame() is not None, "sr settings: the ready page"):
            return
        window = settings_by_keys(app.pid)
        wid = named_window(app.pid, "Ostrel Settings", 60)
        if not check(window is not None and wid is not None, "sr settings: Ctrl+, opens Ostrel Settings"):
            return
        for tab in ("General", "Transcript", "Sensitive Data", "Prompts"):
            if not check(open_tab(window, tab), f"sr settings: the {tab} tab opens"):
                continue
            unnamed = unnamed_focusable(window)
            check(not unnamed, f"sr settings: every focusable node of the {tab} tab has a name ({unnamed[:8]})")
            _check_tab_stops(wid, window, f"sr settings: the {tab} tab")
    finally:
        stop(app)


DOCUMENTS = ("Terms of Use", "Privacy Policy", "Acceptable Use Policy")


def check_sr_terms():
    """The setup's terms page: Tab reaches each document's link, and Orca says its text and that
    it is a link."""
    env = make_home("sr-terms", first_run=True)
    app = start(env)
    orca = None
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        if not check(frame is not None and showing_node(frame, "Get Started") is not None,
                     "sr terms: the first run shows \"Get Started\""):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        press_named(frame, "Get Started")
        press_named(frame, "Continue")
        box = showing_node(frame, "I have read and agree to the Terms of Use, Privacy Policy, and Acceptable Use Policy.")
        if not check(box is not None, "sr terms: the terms page"):
            return
        orca = speech.start_orca(env, os.path.join(WORK, "sr-terms-orca"))
        focus_window(wid)
        box.queryComponent().grabFocus()
        wait_until(lambda: is_focused(box), 60)
        orca_caught_up(orca, "sr terms: the box")
        with FocusEvents() as focused:
            for title in DOCUMENTS:
                orca_caught_up(orca, f"sr terms: before {title}")
                since = orca.mark()
                heard_before = len(focused.nodes)
                send_keys("Tab")
                node = focused.wait_for(lambda n: n.name == title, 60, since=heard_before)
                check(node is not None and node.getRole() == pyatspi.ROLE_LINK,
                      f"sr terms: the next Tab reaches the link \u201c{title}\u201d ({node_said(focused.last())})")
                heard = orca.wait_spoken(rf"{re.escape(title)}.*\blink\b", since)
                orca_caught_up(orca, f"sr terms: {title}")
                check(heard is not None, f"sr terms: Orca says \u201c{title} link\u201d on Tab "
                                         f"(heard {orca.spoken_since(since)[-4:]})")
            heard_before = len(focused.nodes)
            send_keys("Tab")
            after = focused.wait_for(lambda n: n.getRole() == pyatspi.ROLE_CHECK_BOX, 60, since=heard_before)
            check(after is not None, f"sr terms: the Tab after the last link goes on to the next box "
                                     f"({node_said(focused.last())})")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


UNDO_TIP = "Changed your mind? Ctrl+Z\u00a0undoes\u00a0it."


def check_sr_tips():
    """A tip on screen (the undo tip, its event already recorded): Tab reaches its close button,
    which names the tip; Escape closes it, and Space on its close button closes it too, each time
    with the keyboard back on the control it came from."""
    for way in ("Escape", "space"):
        env = make_home(f"sr-tips-{way}", database=generated(3000, "home-3000.db"),
                        settings={"tips.engine.event.redacted.donations": "1"})
        app = start(env)
        orca = None
        try:
            frame = ready_frame()
            if not check(frame is not None, f"sr tips ({way}): the ready page"):
                return
            wid = wait_until(lambda: main_windows(app.pid), 60)[0]
            # The card, not the live label that announced it with the same words.
            tip = wait_until(lambda: find_matching(frame, lambda n: n.name == UNDO_TIP and is_showing(n)
                                                   and n.getRole() == pyatspi.ROLE_PANEL, limit=30), 60)
            if not check(tip is not None, f"sr tips ({way}): the undo tip shows ({node_said(tip)})"):
                return
            close = find_matching(tip, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON, limit=4)
            check(close is not None and close.name == "Close" and UNDO_TIP in (close.description or ""),
                  f"sr tips ({way}): its close button is named and tells which tip it closes "
                  f"({node_said(close)}, {close.description if close else None!r})")
            # Once, with Orca listening: the close button is spoken with the tip it closes.
            orca = speech.start_orca(env, os.path.join(WORK, f"sr-tips-{way}-orca")) if way == "Escape" else None
            focus_window(wid)
            if orca is not None:
                orca_caught_up(orca, f"sr tips ({way}): before Tab")
                since = orca.mark()
            start_node = None
            reached = None
            with FocusEvents() as focused:
                for _ in range(60):
                    before = len(focused.nodes)
                    send_keys("Tab")
                    if not wait_until(lambda: (pump(), len(focused.nodes) > before)[1], 60, 0.05):
                        break
                    node = focused.last()
                    if node is not None and is_inside(node, tip):
                        reached = node
                        break
                    start_node = node
            if not check(reached is not None and start_node is not None,
                         f"sr tips ({way}): Tab reaches the tip ({node_said(reached)} after {node_said(start_node)})"):
                return
            if orca is not None:
                close_heard = orca.wait_spoken(r"^Close\b", since)
                tip_heard = orca.wait_spoken(r"Changed your mind\?", since)
                check(close_heard is not None and tip_heard is not None,
                      f"sr tips ({way}): Orca says the close button and its tip (heard {orca.spoken_since(since)[-4:]})")
                orca_caught_up(orca, f"sr tips ({way}): the tip")
            came_from = start_node.name
            send_keys(way)
            check(wait_until(lambda: not is_showing(tip), 60), f"sr tips ({way}): {way} on its close button closes it")
            back = wait_until(lambda: find_matching(frame, lambda n: is_focused(n) and n.name == came_from
                                                    and n.getRole() != pyatspi.ROLE_LIST_ITEM, limit=40), 60)
            check(back is not None, f"sr tips ({way}): the keyboard goes back to \u201c{came_from}\u201d")
        finally:
            if orca is not None:
                orca.stop()
            stop(app)


GROUPS = {"srhelp": check_sr_help, "srsettings": check_sr_settings, "srterms": check_sr_terms,
          "srtips": check_sr_tips}
