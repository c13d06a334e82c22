"""The page's controls and Settings as a blind user meets them, with GNOME's screen reader
(Orca) listening: a screen reader's press of the plan button opens its menu as a click does,
and the plan and prompt menus say where the keyboard is as they open; a new range, AI or plan
is followed by its new fit sentence; Ctrl+Alt+I on a How much choice keeps the keyboard there
and says that the inspector came; the exact dates' fields speak every new date; Ctrl+Tab in
Settings names the page it went to."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re


def _control(frame, name, role, timeout=60):
    return on_screen(frame, lambda n: n.name == name and n.getRole() == role, timeout)


def _plan_button(frame):
    return on_screen(frame, lambda n: re.fullmatch(r"ChatGPT plan, \w+", n.name or "")
                     and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)


def _close_menu(orca, prefix):
    orca_caught_up(orca, prefix)
    send_keys("Escape")
    orca_caught_up(orca, prefix)


def _opens_on(orca, press, expected, what):
    """Presses (`press()`) what opens a menu, and checks that Orca says the menu's item
    `expected` (a pattern) as the menu opens, before any arrow key (an open menu is no child
    of the application for the tree to show); closes the menu again."""
    orca_caught_up(orca, f"sr controls: {what}")
    since = orca.mark()
    press()
    heard = orca.wait_spoken(rf"^{expected}", since)
    check(heard is not None, f"sr controls: {what} opens its menu on an item, which Orca says at once "
                             f"(heard {orca.spoken_since(since)[-4:]})")
    _close_menu(orca, f"sr controls: {what}")
    return heard


def _check_plan_menu(frame, wid, orca):
    """The screen reader's press of the plan button opens its menu as a click does, and the
    menu stands on the chosen plan, which Orca says; the space bar does the same."""
    button = _plan_button(frame)
    if not check(button is not None, "sr controls: the plan button is on screen"):
        return
    plan = re.escape(button.name.split(", ")[1]) + r" checked"
    actions = button.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    opening = [i for i, name in enumerate(names) if name not in ("SetFocus", "setFocus")]
    check(bool(opening), f"sr controls: the plan button offers a screen reader a press ({names})")
    for index in opening:
        _opens_on(orca, lambda: actions.doAction(index), plan, f"the plan button's {names[index]!r}")
    # The user presses the space bar once the reader has said where the keyboard is.
    orca_caught_up(orca, "sr controls: the plan button")
    since = orca.mark()
    if check(take_keyboard(button), "sr controls: the plan button takes the keyboard"):
        spoken(orca, rf"^{re.escape(button.name)} push button", since,
               "sr controls: the plan button is heard taking the keyboard")
        _opens_on(orca, lambda: send_keys("space"), plan,
                  "the space bar on the plan button")


def _check_prompt_menu(frame, wid, orca):
    """The prompt menu opened with the space bar says where the keyboard is at once."""
    button = on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Add a prompt")
    if not check(button is not None and take_keyboard(button), "sr controls: the prompt menu takes the keyboard"):
        return
    _opens_on(orca, lambda: send_keys("space"), r"(?!notification |space)\S.*",
              "the space bar on the prompt menu")


def _check_fit_spoken(frame, wid, orca):
    """A range and an AI chosen from the keyboard are followed by their new fit sentence."""
    for name, sentence in (("Last month", "Fits in one ChatGPT message."),
                           ("Everything", "Too long to paste into ChatGPT."),
                           ("Gemini", None)):
        segment = _control(frame, name, pyatspi.ROLE_RADIO_BUTTON)
        if not check(segment is not None and take_keyboard(segment), f"sr controls: {name} takes the keyboard"):
            continue
        orca_caught_up(orca, f"sr controls: choosing {name}")
        since = orca.mark()
        send_keys("space")
        wanted = re.escape(sentence) if sentence else r"(Fits in one|Too long to paste into|Too long for) Gemini"
        spoken(orca, rf"^notification {wanted}", since, f"sr controls: choosing {name} speaks the new fit sentence")


def _check_inspector_keys(frame, wid, orca):
    """Ctrl+Alt+I with the keyboard on a How much choice says the inspector came and puts the
    keyboard in it, where Orca reads the control it landed on; from the choice again, it says the
    inspector went and leaves the keyboard on the choice."""
    for shown in ("shown", "hidden"):
        segment = _control(frame, "Last month", pyatspi.ROLE_RADIO_BUTTON)
        if not check(segment is not None and take_keyboard(segment),
                     "sr controls: Last month takes the keyboard"):
            return
        orca_caught_up(orca, "sr controls: Ctrl+Alt+I")
        since = orca.mark()
        send_keys("ctrl+alt+i")
        spoken(orca, rf"^notification Inspector {shown}\.?$", since,
              f"sr controls: Ctrl+Alt+I says the inspector is {shown}")
        # The column, not the toolbar's button of the same name.
        column = lambda n: n.name == "Inspector" and in_inspector(n)
        if shown == "shown":
            check(on_screen(frame, column) is not None, "sr controls: the inspector is shown")
            landed = focused_when(frame, in_inspector, 60)
            if check(landed is not None, f"sr controls: Ctrl+Alt+I puts the keyboard in the inspector ({focus_said(frame)})"):
                spoken(orca, re.escape(landed.name), since,
                       f"sr controls: Orca reads the inspector's control that has the keyboard ({landed.name})")
            orca_caught_up(orca, "sr controls: Ctrl+Alt+I")
            moved = [line for line in orca.spoken_since(since) if line.startswith("Transcript")]
            check(not moved, f"sr controls: on its way into the inspector Orca never lands in the transcript "
                             f"({moved[:3]})")
            continue
        check(wait_until(lambda: on_screen(frame, column, 0.5) is None, 60), "sr controls: the inspector is hidden")
        kept = focused_when(frame, lambda n: n.name == "Last month" and n.getRole() == pyatspi.ROLE_RADIO_BUTTON, 60)
        orca_caught_up(orca, "sr controls: Ctrl+Alt+I")
        check(kept is not None and is_focused(kept),
              f"sr controls: Ctrl+Alt+I leaves the keyboard on Last month ({focus_said(frame)})")
        moved = [line for line in orca.spoken_since(since) if line.startswith("Transcript")]
        check(not moved, f"sr controls: Orca never lands in the transcript ({moved[:3]})")


def _check_date_fields(frame, wid, orca):
    """Custom opens the timeline; Return on it opens the exact dates, whose "From" field speaks
    every new date the arrow keys give it, not only the first."""
    custom = _control(frame, "Custom", pyatspi.ROLE_RADIO_BUTTON)
    if not check(custom is not None and take_keyboard(custom), "sr controls: Custom takes the keyboard"):
        return
    send_keys("space")
    chart = on_screen(frame, lambda n: n.name == "Conversation timeline", 60)
    if not check(chart is not None and take_keyboard(chart), "sr controls: the timeline takes the keyboard"):
        return
    # The exact dates open in a popover, no child of the application: it is met through the
    # keyboard going into it, and the "From" field found from there.
    with FocusEvents() as focused:
        send_keys("Return")
        # From the listener's start: the popover may take the keyboard before the key's own
        # command has returned.
        inside = focused.wait_for(lambda n: n != chart, since=0)
    root = inside
    while root is not None and root.parent is not None and root.parent.getRole() != pyatspi.ROLE_APPLICATION:
        root = root.parent
    field = root and find_matching(root, lambda n: n.name == "From" and n.getRole() == pyatspi.ROLE_SPIN_BUTTON, limit=20)
    if not check(field is not None and take_keyboard(field),
                 f"sr controls: Return on the timeline opens the exact dates, whose From field takes the keyboard "
                 f"({node_said(inside)})"):
        return
    for step in range(3):
        before = field_text(field)
        orca_caught_up(orca, "sr controls: the From date")
        since = orca.mark()
        send_keys("Up" if step != 1 else "Down")
        after = wait_until(lambda: (lambda now: now if now and now != before else None)(field_text(field)), 60)
        if not check(after is not None, f"sr controls: the arrow key {step + 1} changes the From date ({before})"):
            return
        heard = orca.wait_spoken(re.escape(after.strip()), since)
        orca_caught_up(orca, "sr controls: the From date")
        check(heard is not None, f"sr controls: change {step + 1} of the From date is heard ({after!r}; "
                                 f"heard {orca.spoken_since(since)[-4:]})")
    _close_menu(orca, "sr controls: the exact dates")


def _check_settings_tabs(app, orca):
    settings = settings_by_keys(app.pid)
    if not check(settings is not None, "sr controls: Ctrl+, opens Settings"):
        return
    wid = named_window(app.pid, "Ostrel Settings", 60)
    switch = find_node(settings, pyatspi.ROLE_CHECK_BOX, "Play a soft sound when you copy")
    if not check(wid is not None and switch is not None, "sr controls: Settings shows the General tab"):
        return
    focus_window(wid)
    if not check(take_keyboard(switch), "sr controls: a General switch takes the keyboard"):
        return
    for keys, page in (("ctrl+Tab", "Transcript"), ("ctrl+Tab", "Sensitive Data"), ("ctrl+shift+Tab", "Transcript")):
        orca_caught_up(orca, f"sr controls: {keys}")
        since = orca.mark()
        send_keys(keys)
        heard = orca.wait_spoken(rf"^{re.escape(page)}\b.*page tab", since)
        orca_caught_up(orca, f"sr controls: {keys}")
        check(heard is not None, f"sr controls: {keys} names the page it goes to, {page!r} "
                                 f"(heard {orca.spoken_since(since)[-4:]})")
        check(selected_tab(settings) == page or page == "Sensitive Data",
              f"sr controls: {keys} shows {page} ({selected_tab(settings)})")


def check_controls_spoken():
    env, index = long_home("sr-controls", settings={"scope.targetID": "chatgpt", "scope.planName": "Free"})
    app, frame, wid, orca = start_with_orca("sr-controls", env)
    try:
        if orca is None:
            return
        if not check(open_row(frame, index), "sr controls: the long conversation opens"):
            return
        frame = ready_frame()
        _check_plan_menu(frame, wid, orca)
        _check_prompt_menu(frame, wid, orca)
        _check_inspector_keys(frame, wid, orca)
        _check_fit_spoken(frame, wid, orca)
        _check_date_fields(frame, wid, orca)
        _check_settings_tabs(app, orca)
    finally:
        if orca is not None:
            orca.stop()
        stop(app)


GROUPS = {"srcontrols": check_controls_spoken}
