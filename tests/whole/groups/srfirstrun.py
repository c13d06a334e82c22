"""First-run setup and its replay as a blind user meets them, with Orca listening: each page is
read as it opens (its title, its question or text, then the control with the keyboard), the
keyboard starts on the page on screen and never on the conversation list behind it, the ask
step's choices are a group the arrow keys go round, Return on a focused Back goes back, and
the terms speak of this computer as it is."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re

import caching_reader


TIP = ("Bring your iPhone history", "If you text on your iPhone, turn on Messages in iCloud.")


def _button(name):
    return lambda n: n.name == name and n.getRole() == pyatspi.ROLE_PUSH_BUTTON


def _choice(name):
    return lambda n: n.name == name and n.getRole() == pyatspi.ROLE_RADIO_BUTTON


def _choice_any(n):
    return n.getRole() == pyatspi.ROLE_RADIO_BUTTON and n.name in SETUP_CHOICES


def _step(orca, frame, keys, texts, control, prefix):
    """Presses `keys` once Orca has caught up and checks the page that opens as page_opens does."""
    orca_caught_up(orca, prefix)
    since = orca.mark()
    send_keys(keys)
    return page_opens(orca, frame, since, texts, control, prefix)


def check_first_run_spoken():
    """A first run on a home whose chat.db can be read, heard from the window's first showing."""
    env = make_home("srfirstrun", database=generated(3000, "home-3000.db"), first_run=True)
    with first_start_heard(env, "srfirstrun") as (orca, start_mark, app, frame, wid):
        if frame is None:
            return
        if page_opens(orca, frame, start_mark, SETUP_WELCOME, _button("Get Started"), "srfirstrun: the welcome") is None:
            return
        heard = orca.spoken_since(start_mark)
        behind = [line for line in heard if "Conversations" in line]
        check(not behind, f"srfirstrun: the keyboard never went to the conversation list behind the page ({behind[:3]})")

        # Return on Get Started: the question, then its first choice with the keyboard.
        if _step(orca, frame, "Return", SETUP_ASK, _choice(SETUP_CHOICES[0]), "srfirstrun: the ask step") is None:
            return
        # The arrow keys go round the four choices and stay in the group.
        for index in (1, 2, 3, 0):
            send_keys("Down")
            node = focused_when(frame, _choice(SETUP_CHOICES[index]))
            if not check(node is not None, f"srfirstrun: Down reaches “{SETUP_CHOICES[index]}” ({focus_said(frame)})"):
                return

        # Return on a focused Back goes back, not on.
        # Each choice is a Tab stop of its own: Tab past them reaches Back.
        back = None
        for _ in SETUP_CHOICES:
            send_keys("Tab")
            back = focused_when(frame, lambda n: _button("Back")(n) or _choice_any(n))
            if back is not None and back.name == "Back":
                break
        back = back if back is not None and back.name == "Back" else None
        if not check(back is not None, f"srfirstrun: Tab past the choices reaches Back ({focus_said(frame)})"):
            return
        if _step(orca, frame, "Return", SETUP_WELCOME, _button("Get Started"), "srfirstrun: Return on Back") is None:
            return
        if _step(orca, frame, "Return", SETUP_ASK, _choice(SETUP_CHOICES[0]), "srfirstrun: the ask step again") is None:
            return

        # Return on a choice is the page's Continue: the terms, on their first box.
        def first_box(n):
            return n.getRole() == pyatspi.ROLE_CHECK_BOX and n.name.startswith("I have read and agree")
        if _step(orca, frame, "Return", SETUP_TERMS, first_box, "srfirstrun: the terms") is None:
            return
        # The second box speaks of what Ostrel depends on here: the database, not macOS.
        box = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_CHECK_BOX and "Messages" in (n.name or ""),
                            limit=40)
        check(box is not None and box.name == "I understand Ostrel depends on the format of the Messages database, "
                                               "which an Apple update could change or break.",
              f"srfirstrun: the second box names the Messages database ({node_said(box)})")
        shown = [n.name for n in nodes_named_matching(frame, lambda n: re.search(r"macOS|this Mac\b", n.name or ""))]
        check(not shown, f"srfirstrun: nothing on the terms page speaks of macOS or this Mac ({shown[:3]})")


def check_database_arriving_spoken():
    """A first run begun before chat.db is there: the welcome is read over the guidance screen,
    and then the database comes. The screen under the page changes (loading, then the list)
    while the welcome stays. A screen reader learns where a control sits once, by asking for its
    parents, and keeps the answers: every parent it learned must still be there afterwards, and
    Orca reads each page that opens after."""
    env = make_home("srlatedb", first_run=True)
    reader = caching_reader.start()
    try:
        with first_start_heard(env, "srlatedb") as (orca, start_mark, app, frame, wid):
            if frame is None:
                return
            if page_opens(orca, frame, start_mark, SETUP_WELCOME, _button("Get Started"),
                          "srlatedb: the welcome") is None:
                return
            orca_caught_up(orca, "srlatedb: the welcome")
            learned = reader.up()
            if not check(len(learned) > 2 and all(parent["answers"] for parent in learned),
                         f"srlatedb: a screen reader learns the welcome's parents ({learned})"):
                return
            os.symlink(generated(3000, "home-3000.db"), os.path.join(env["HOME"], "Library", "Messages", "chat.db"))
            listed = wait_until(lambda: find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_LIST
                                                      and n.name == "Conversations", limit=40), 120, 0.25)
            if not check(listed is not None, "srlatedb: the list comes under the welcome once chat.db is there"):
                return
            if not check(focused_when(frame, _button("Get Started")) is not None,
                         f"srlatedb: the welcome keeps the keyboard ({focus_said(frame)})"):
                return
            kept = reader.up()
            check(kept == learned, f"srlatedb: every parent a screen reader learned of the welcome is still there "
                                   f"once the list is under it ({kept})")
            if _step(orca, frame, "Return", SETUP_ASK, _choice(SETUP_CHOICES[0]), "srlatedb: the ask step") is None:
                return
            # And a move on the page, heard.
            orca_caught_up(orca, "srlatedb: the ask step")
            since = orca.mark()
            send_keys("Down")
            if check(focused_when(frame, _choice(SETUP_CHOICES[1])) is not None,
                     f"srlatedb: Down reaches the second answer ({focus_said(frame)})"):
                spoken(orca, re.escape(SETUP_CHOICES[1]), since, "srlatedb: Orca says the second answer")
    finally:
        reader.stop()


def nodes_named_matching(node, test, depth=0, limit=40):
    """Every showing node under `node` that `test` accepts."""
    found = []
    if node is None or depth > limit:
        return found
    try:
        if is_showing(node) and test(node):
            found.append(node)
        for i in range(node.childCount):
            found += nodes_named_matching(node.getChildAtIndex(i), test, depth + 1, limit)
    except Exception:  # a node that went away while walked
        pass
    return found


def check_replay_spoken():
    """Show Introduction over a returning user's page: each page read as it opens, and Return on
    the tip step's Back goes back to the welcome."""
    env = make_home("srreplay", database=generated(3000, "home-3000.db"))
    app, frame, wid, orca = start_with_orca("srreplay", env)
    try:
        if orca is None:
            return
        item = find_matching(frame, lambda n: n.name == "Show Introduction" and n.getRole() == pyatspi.ROLE_MENU_ITEM,
                             limit=10)
        if not check(item is not None, "srreplay: the Help menu offers Show Introduction"):
            return
        orca_caught_up(orca, "srreplay")
        since = orca.mark()
        press_action(item)
        if page_opens(orca, frame, since, SETUP_WELCOME, _button("Next"), "srreplay: the welcome") is None:
            return
        if _step(orca, frame, "Return", TIP, _button("Continue"), "srreplay: the tip") is None:
            return
        send_keys("shift+Tab")
        if not check(focused_when(frame, _button("Back")) is not None,
                     f"srreplay: Shift+Tab from Continue reaches Back ({focus_said(frame)})"):
            return
        _step(orca, frame, "Return", SETUP_WELCOME, _button("Next"), "srreplay: Return on Back")
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srfirstrun": check_first_run_spoken, "srlatedb": check_database_arriving_spoken,
          "srreplay": check_replay_spoken}
