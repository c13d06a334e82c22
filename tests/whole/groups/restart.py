"""Three whole-application flows a user meets after the first day: Quick Copy from the tray and
the command line against a running Ostrel; Settings, every tab changed and read back after a
restart, with undo and redo of a prompt edit; and the guided tour from its first step to its
finish, a tip, Help searched and What's New opened from the Help menu."""

from steps import *  # noqa: F401,F403  (the shared steps)

import json as _json


# ---- flow 7: Quick Copy from the tray, the command line against a running Ostrel
def check_flow_quick_copy():
    env = make_home("flow7", database=generated(3000, "home-3000.db"), settings={"scope.targetID": "chatgpt"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "flow 7: the ready page"):
            return
        main_wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        title = scoped_title(frame)
        keep_shots(main_wid, "flow7-main")

        # The tray's "Quick Copy…" opens the panel with the keyboard, as the hot key does.
        if check(tray_choose(app.pid, "Quick Copy\u2026"), "flow 7: the tray menu reaches \"Quick Copy…\""):
            panel = wait_until(lambda: quick_copy_windows(app.pid), 60)
            if check(bool(panel), "flow 7: the tray's Quick Copy… shows the panel"):
                check(wait_until(lambda: focused_window() == panel[0], 60),
                      "flow 7: the panel from the tray has the keyboard")
                keep_shots(panel[0], "flow7-quickcopy")
                subprocess.run(["xdotool", "key", "Escape"], check=True)
                check(wait_until(lambda: not quick_copy_windows(app.pid), 60), "flow 7: Escape closes the panel")

        # The command line, served by the running instance: no second instance, no new window.
        check(instance_pid(env) == app.pid, "flow 7: the running Ostrel holds the instance lock")
        listed = ostrel_command(env, "conversations")
        lines = [line for line in listed.stdout.splitlines() if line]
        if not check(listed.returncode == 0 and len(lines) >= 2,
                     f"flow 7: conversations answers from the running Ostrel ({listed.returncode}: "
                     f"{listed.stderr.strip()})"):
            return
        rows = [_json.loads(line) for line in lines]
        check(all(list(row) == ["id", "name"] for row in rows), f"flow 7: JSON Lines of id and name ({lines[0]})")
        check(instance_pid(env) == app.pid and len(main_windows(app.pid)) == 1,
              "flow 7: the running Ostrel stays the one instance, with one window")

        set_clipboard("before the command")
        first = rows[0]
        copied = ostrel_command(env, "copy", first["id"], "--which-ai", "claude")
        check(copied.returncode == 0 and copied.stdout ==
              f"Copied your conversation with {first['name']}. Paste it into Claude.\n",
              f"flow 7: copy through the running Ostrel prints its sentence ({copied.returncode}: {copied.stdout!r} "
              f"{copied.stderr.strip()})")
        text = wait_until(lambda: (lambda t: t if t and t != "before the command" else None)(
            clipboard()), 10)
        check(bool(text) and len(text) > 40, f"flow 7: the clipboard holds the copy ({(text or '')[:60]!r})")
        # The answer comes once the model has its conversation and AI back; the window's title
        # and the settings file follow on the instance's next turns.
        check(wait_until(lambda: frame.name == title and conf_value(env, "scope.targetID") == "chatgpt", 60),
              f"flow 7: the window's conversation and AI are unchanged ({frame.name!r}, "
              f"{conf_value(env, 'scope.targetID')})")

        other = next((row for row in rows if not title.startswith(row["name"])), None)
        if other is not None:
            opened = ostrel_command(env, "open", other["id"])
            check(opened.returncode == 0, f"flow 7: open through the running Ostrel exits 0 ({opened.returncode})")
            shown = wait_until(lambda: frame.name.startswith(other["name"]), 60, 0.25)
            check(shown, f"flow 7: open shows {other['name']!r} in the same window ({frame.name!r})")
            check(main_windows(app.pid) == [main_wid], "flow 7: still the one main window")
            keep_shots(main_wid, "flow7-opened")
    finally:
        stop(app)


# ---- flow 8: Settings, every tab; each change outlives a restart; undo and redo of a prompt edit
SETTINGS_TABS = ("General", "Transcript", "Sensitive Data", "Prompts")
# A switch on each tab that starts in one state and is turned.
SETTINGS_SWITCHES = {"General": "Play a soft sound when you copy", "Transcript": "Keep reactions",
                     "Sensitive Data": "Passwords"}
PROMPT_TEXT = "Summarize what we planned together"


def _switch_state(frame, name):
    node = find_node(frame, pyatspi.ROLE_CHECK_BOX, name)
    return None if node is None else node.getState().contains(pyatspi.STATE_CHECKED)


def check_flow_settings():
    env = make_home("flow8", database=generated(3000, "home-3000.db"))
    app = start(env)
    turned = {}
    try:
        main_frame = ready_frame()
        if not check(main_frame is not None, "flow 8: the ready page"):
            return
        main_wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        press_keys(main_wid, "ctrl+comma")
        frame = wait_until(settings_window, 60, 0.25)
        if not check(frame is not None, "flow 8: Ctrl+, opens Ostrel Settings"):
            return
        wid = settings_wid(app.pid)
        for name in SETTINGS_TABS:
            if not check(open_tab(frame, name), f"flow 8: the {name} tab can be pressed"):
                continue
            if name in SETTINGS_SWITCHES:
                switch = SETTINGS_SWITCHES[name]
                check(wait_until(lambda: selected_tab(frame) == name or name not in ("General", "Transcript",
                                                                                   "Sensitive Data"), 5),
                      f"flow 8: {name} is on show ({selected_tab(frame)})")
                before_state = _switch_state(frame, switch)
                before = conf_values(env)
                node = find_node(frame, pyatspi.ROLE_CHECK_BOX, switch)
                if not check(node is not None and before_state is not None, f"flow 8: {name} has \"{switch}\""):
                    continue
                press_action(node)
                check(wait_until(lambda: _switch_state(frame, switch) == (not before_state), 60),
                      f"flow 8: \"{switch}\" turns {'off' if before_state else 'on'}")
                after = wait_until(lambda: (lambda a: a if {k for k in a if k != "prefs.selectedTab"
                                                            and a.get(k) != before.get(k)} else None)(conf_values(env)),
                                   60)
                changed = {k: v for k, v in (after or {}).items() if k != "prefs.selectedTab" and before.get(k) != v}
                check(len(changed) == 1, f"flow 8: \"{switch}\" writes one setting ({changed})")
                turned[switch] = (not before_state, changed)
            if wid is not None:
                keep_shots(wid, "flow8-" + name.lower().replace(" ", ""))

        # Prompts: a new prompt, its text typed; the Edit menu names the step; undo and redo.
        new_prompt = showing_node(frame, "New Prompt", 60)
        if not check(new_prompt is not None, "flow 8: the Prompts tab offers \"New Prompt\""):
            return
        new_prompt.queryAction().doAction(0)
        pump()
        field = prompt_field(frame)
        if not check(field is not None, "flow 8: a new prompt's text field is on screen"):
            return
        typed = type_into(wid, field, PROMPT_TEXT)
        check(typed == PROMPT_TEXT, f"flow 8: the text is typed ({typed!r})")
        # Leaving the field ends the edit: one step on the Settings window's stack.
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        check(wait_until(lambda: PROMPT_TEXT in prompt_texts(env), 60),
              f"flow 8: the prompt is saved to MyPrompts.json ({prompt_texts(env)})")
        undo, _ = wait_until(lambda: (lambda t: t if t[0] == "Undo Edit Prompt" else None)(undo_titles(main_frame)),
                             60) or undo_titles(main_frame)
        check(undo == "Undo Edit Prompt", f"flow 8: the Edit menu names the step ({undo})")
        keep_shots(wid, "flow8-prompt")
        subprocess.run(["xdotool", "key", "ctrl+z"], check=True)
        check(wait_until(lambda: field_text(field) == "", 60), f"flow 8: Undo empties the text ({field_text(field)!r})")
        check(wait_until(lambda: PROMPT_TEXT not in prompt_texts(env), 60),
              f"flow 8: and the saved prompts follow ({prompt_texts(env)})")
        _, redo = undo_titles(main_frame)
        check(redo == "Redo Edit Prompt", f"flow 8: the Edit menu offers \"Redo Edit Prompt\" ({redo})")
        subprocess.run(["xdotool", "key", "ctrl+shift+z"], check=True)
        field = prompt_field(frame) or field
        check(wait_until(lambda: field_text(field) == PROMPT_TEXT, 60),
              f"flow 8: Redo brings the text back ({field_text(field)!r})")
        check(wait_until(lambda: PROMPT_TEXT in prompt_texts(env), 60), "flow 8: and saves it again")
    finally:
        stop(app)

    # Quit and start again: every change reads back from the file and in the controls.
    stored = conf_values(env)
    for switch, (state, changed) in turned.items():
        check(all(stored.get(k) == v for k, v in changed.items()), f"flow 8: {changed} is in Ostrel.conf after quitting")
    app = start(env)
    try:
        if not check(ready_frame() is not None, "flow 8: the ready page after a restart"):
            return
        main_wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        press_keys(main_wid, "ctrl+comma")
        frame = wait_until(settings_window, 60, 0.25)
        if not check(frame is not None, "flow 8: Settings opens after the restart"):
            return
        check(showing_node(frame, "New Prompt", 5) is None and prompt_field(frame) is not None,
              "flow 8: Settings reopens on the Prompts tab it was left on")
        field = prompt_field(frame)
        check(field is not None and field_text(field) == PROMPT_TEXT,
              f"flow 8: the saved prompt is back ({field and field_text(field)!r})")
        for name, switch in SETTINGS_SWITCHES.items():
            open_tab(frame, name)
            wait_until(lambda: selected_tab(frame) == name, 60)
            state = _switch_state(frame, switch)
            if switch in turned:
                check(state == turned[switch][0], f"flow 8: \"{switch}\" is still {'on' if state else 'off'}")
    finally:
        stop(app)


# ---- flow 9: the tour from its first step to its finish, a tip, Help searched, What's New
TOUR_STEPS = ("Who", "How much", "Which AI", "Read and protect", "Prompts", None, "Quick Copy")


def _tour_text(frame, number):
    """The showing node that speaks step `number` of the tour."""
    marker = f", step {number} of 7."

    def probe():
        return find_matching(frame, lambda n: marker in (n.name or "") and is_showing(n) and _drawn_at_size(n), limit=22)
    return wait_until(probe, 60, 0.25)


def _drawn_at_size(node):
    """Drawn at a size a user sees (the window's announcer speaks the same text unseen)."""
    try:
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return extents.width > 20 and extents.height > 10
    except Exception:  # gone while read
        return False


def check_flow_tour_and_help():
    # A returning user who never saw the tour, with three copies behind them: the tour starts by
    # itself, and once it ends the Quick Copy tip may show.
    env = make_home("flow9", database=generated(3000, "home-3000.db"),
                    settings={"tour.seenVersion": "0", "tour.newCustomer": "true", "tips.copyCount": "3"})
    with running(env, "flow 9") as (app, frame, wid):
        if frame is None:
            return
        for number, title in enumerate(TOUR_STEPS, start=1):
            node = _tour_text(frame, number)
            spoken = node.name if node is not None else ""
            check(node is not None and (title is None or f"{title}, step {number} of 7." in spoken),
                  f"flow 9: the tour's step {number} ({spoken!r})")
            if number in (1, 4, 7):
                keep_shots(wid, f"flow9-tour{number}")
            if number < 7:
                press_keys(wid, "Right")
        check(conf_value(env, "tour.seenVersion") != "1", "flow 9: the tour is not marked seen before its finish")
        press_named(frame, "Done")
        check(wait_until(lambda: conf_value(env, "tour.seenVersion") == "1", 60), "flow 9: Done finishes the tour, seen")
        check(wait_until(lambda: find_matching(frame, lambda n: ", step 7 of 7." in (n.name or "") and is_showing(n)
                                               and _drawn_at_size(n), limit=22) is None, 10),
              "flow 9: and the last card goes")

        # The Quick Copy tip, now that no tour step covers the window.
        close = wait_until(lambda: find_matching(frame, lambda n: n.name == "Close" and is_showing(n)
                                                 and n.parent is not None and n.parent.name == "Quick Copy", limit=22),
                           20, 0.5)
        if not check(close is not None, "flow 9: the Quick Copy tip shows once the tour is over"):
            print("      tips:", {k: v for k, v in conf_values(env).items() if k.startswith("tips.")}, flush=True)
        else:
            keep_shots(wid, "flow9-tip")
            close.queryAction().doAction(0)
            pump()
            check(wait_until(lambda: not is_showing(close), 60), "flow 9: its Close button puts the tip away")

        # Help by F1, searched for a word, an article opened from the hits.
        press_keys(wid, "F1")
        help_window = help_frame()
        if check(help_window is not None, "flow 9: F1 opens Ostrel Help"):
            field = find_matching(help_window, lambda n: n.name == "Search Help" and n.getRole() == pyatspi.ROLE_TEXT)
            if check(field is not None, "flow 9: Help has its search field"):
                field.queryEditableText().setTextContents("redact")
                rows = wait_until(lambda: (lambda r: r if r and len(r) < 9 else None)(help_rows(help_window)), 60)
                check(bool(rows), f"flow 9: \"redact\" narrows the topics ({rows})")
            help_wid = named_window(app.pid, "Ostrel Help")
            if help_wid is not None:
                keep_shots(help_wid, "flow9-help")
                press_keys(help_wid, "ctrl+w")
                check(wait_until(lambda: named_window(app.pid, "Ostrel Help", 0) is None, 60),
                      "flow 9: Ctrl+W closes Help")

        # What's New from the Help menu.
        press_keys(wid, "alt+h")
        item = showing_node(frame, "What\u2019s New in Ostrel", 60)
        if check(item is not None, "flow 9: the Help menu shows \"What’s New in Ostrel\""):
            click(item)
            sheet = showing_node(frame, "What\u2019s New in Ostrel 1.1", 60)
            if check(sheet is not None, "flow 9: What’s New opens from the Help menu"):
                keep_shots(wid, "flow9-whatsnew")
                press_keys(wid, "Escape")
                check(wait_until(lambda: showing_node(frame, "What\u2019s New in Ostrel 1.1", 1) is None, 60),
                      "flow 9: Escape closes What’s New")
        else:
            subprocess.run(["xdotool", "key", "Escape"], check=False)


GROUPS = {"restart-flow7": check_flow_quick_copy, "restart-flow8": check_flow_settings,
          "restart-flow9": check_flow_tour_and_help}
