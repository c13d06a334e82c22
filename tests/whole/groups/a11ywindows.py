"""What a screen reader meets of the windows and popups beside the main window: Settings, Help,
Quick Copy and the composer as named windows with their controls beneath, and the popup menus
among the application's children while they are open, with their items and shortcuts."""

from steps import *  # noqa: F401,F403  (the shared steps)


WINDOW_ROLES = (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG)
MENU_ROLES = (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU)


def _app_children():
    app = ostrel_app()
    if app is None:
        return []
    found = []
    for i in range(app.childCount):
        try:
            child = app.getChildAtIndex(i)
            if child is not None:
                found.append(child)
        except Exception:  # gone while read
            pass
    return found


def _child_window(name, timeout=60):
    """The application's child named `name` (a window as the screen reader lists them), or None."""
    return wait_until(lambda: next((c for c in _app_children() if c.name == name), None), timeout, 0.25)


def _children_said():
    return [(_role_name(c), c.name, is_showing(c)) for c in _app_children()]


def _role_name(node):
    try:
        return node.getRoleName()
    except Exception:  # gone while read
        return None


def _open_menu(opener, timeout=60):
    """The popup menu among the application's children once `opener` has opened it, or None."""
    opener()
    pump()
    return wait_until(lambda: next((c for c in _app_children() if c.getRole() in MENU_ROLES and is_showing(c)), None),
                      timeout, 0.2)


def _menu_rows(menu):
    """The menu's rows as "name|binding" (no separators)."""
    rows = []
    for i in range(menu.childCount):
        row = menu.getChildAtIndex(i)
        if row is None or row.getRole() == pyatspi.ROLE_SEPARATOR or not row.name:
            continue
        binding = ""
        try:
            binding = row.queryAction().getKeyBinding(0)
        except (NotImplementedError, AttributeError):
            pass
        rows.append(f"{row.name}|{binding}")
    return rows


def _close_menu():
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    return wait_until(lambda: not any(c.getRole() in MENU_ROLES and is_showing(c) for c in _app_children()), 60, 0.2)


def _press(node):
    node.queryAction().doAction(0)
    pump()


def _menu_key(wid, node):
    """The keyboard's way to a context menu: the node takes the keyboard, then the Menu key."""
    focus_window(wid)
    node.queryComponent().grabFocus()
    wait_until(lambda: is_focused(node), 60)
    subprocess.run(["xdotool", "key", "Menu"], check=True)


def _check_window(window, name, controls):
    """`window` is a frame or dialog named `name` with each of `controls` (role, name) beneath it."""
    if not check(window is not None, f"a11y windows: \"{name}\" is among the application's windows"):
        print("      children:", _children_said(), flush=True)
        return
    check(window.getRole() in WINDOW_ROLES, f"a11y windows: \"{name}\" is a frame or dialog ({_role_name(window)})")
    for role, control in controls:
        found = wait_until(lambda: find_matching(window, lambda n: n.getRole() == role and
                                                 (control is None or n.name == control), limit=24), 60, 0.25)
        check(found is not None, f"a11y windows: \"{name}\" holds {control or pyatspi.Atspi.Role(role).value_nick}")


def _check_menu(prefix, opener, expected):
    """The menu `opener` opens is an open popup among the application's children holding every
    row of `expected` ("name|binding")."""
    menu = _open_menu(opener)
    if not check(menu is not None, f"a11y menus: {prefix} is among the application's children while open"):
        print("      children:", _children_said(), flush=True)
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        return
    rows = wait_until(lambda: (lambda found: found if all(e in found for e in expected) else None)(_menu_rows(menu)),
                      60, 0.2) or _menu_rows(menu)
    missing = [e for e in expected if e not in rows]
    check(not missing, f"a11y menus: {prefix} lists its rows with their keys (missing {missing} of {rows})")
    check(_close_menu(), f"a11y menus: {prefix} leaves the tree once closed")


def check_a11y_windows():
    env = make_home("a11ywindows", database=generated(3000, "home-3000.db"))
    with running(env, "a11y windows") as (app, frame, wid):
        if frame is None:
            return

        # The popup menus of the page, each as the menu bar's menus are: a menu with its rows.
        export = showing_node(frame, "Export", 60)
        if check(export is not None, "a11y menus: the export button is on screen"):
            _check_menu("the export menu", lambda: _press(export),
                        ["For AI|", "Documents and spreadsheets|", "Text file (.txt)|", "Excel (.xlsx)|"])
        prompt = showing_node(frame, "Add a prompt", 60)
        if check(prompt is not None, "a11y menus: the prompt menu button is on screen"):
            _check_menu("the prompt menu", lambda: _press(prompt), ["Write a Prompt…|", "Manage Prompts…|"])
        view = showing_node(frame, "Transcript, reading view", 60)
        if check(view is not None, "a11y menus: the transcript is on screen"):
            _check_menu("the transcript's context menu", lambda: _menu_key(wid, view),
                        ["Copy|Ctrl+C", "Select All|Ctrl+A"])

        # The composer: a popover, a dialog of its own while it is up.
        press_keys(wid, "ctrl+alt+p")
        composer = _child_window("Write a Prompt")
        _check_window(composer, "Write a Prompt", [(pyatspi.ROLE_PUSH_BUTTON, "Use Prompt"),
                                                   (pyatspi.ROLE_CHECK_BOX, "Save to My Prompts"),
                                                   (pyatspi.ROLE_TEXT, None)])
        cancel = find_matching(composer, lambda n: n.name == "Cancel") if composer is not None else None
        if cancel is not None:
            _press(cancel)
        else:
            # Not in the tree: a click beside the popover closes it, so that the checks below
            # still reach the windows.
            click_at(2, 2)
        if not check(wait_until(lambda: _child_window("Write a Prompt", 0.3) is None, 60),
                     "a11y windows: the composer leaves the tree once closed"):
            print("      children:", _children_said(), flush=True)

        press_keys(wid, "ctrl+comma")
        _check_window(_child_window("Ostrel Settings"), "Ostrel Settings",
                      [(pyatspi.ROLE_PAGE_TAB, "General"), (pyatspi.ROLE_PAGE_TAB, "Prompts")])
        press_keys(wid, "F1")
        _check_window(_child_window("Ostrel Help"), "Ostrel Help", [(pyatspi.ROLE_TEXT, None)])

        press_keys(wid, "super+alt+l")
        panel = _child_window("Ostrel Quick Copy")
        _check_window(panel, "Ostrel Quick Copy", [(pyatspi.ROLE_PUSH_BUTTON, "Add a prompt")])
        button = find_matching(panel, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == "Add a prompt"
                               and is_showing(n), limit=24) if panel is not None else None
        if check(button is not None, "a11y menus: Quick Copy's prompt button is on screen"):
            _check_menu("Quick Copy's prompt menu", lambda: _press(button), ["Write a Prompt…|", "Manage Prompts…|"])


def check_a11y_dialogs():
    """The sensitive-data warning is a modal dialog, and the confirmation of a saved file is a
    dialog among the application's children with its buttons."""
    env = make_home("a11ydialogs", database=flagged_copy("a11y-dialogs-flagged"))
    folder = os.path.join(env["HOME"], "Exports")
    os.makedirs(folder)
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "a11y dialogs: the ready page"):
            return
        export = showing_node(frame, "Export", 60)
        if not check(export is not None, "a11y dialogs: the export button is on screen"):
            return
        item = popup_item("Text file (.txt)", lambda: _press(export))
        if not check(item is not None, "a11y dialogs: the export menu offers a text file"):
            subprocess.run(["xdotool", "key", "Escape"], check=False)
            return
        known = set(main_windows(app.pid))
        click(item)
        go_ahead = warning_go_ahead(frame, 60)
        if not check(go_ahead is not None, "a11y dialogs: an export with flagged items warns"):
            return
        card = warning_card(frame)
        check(card is not None and card.getRole() == pyatspi.ROLE_DIALOG
              and card.getState().contains(pyatspi.STATE_MODAL),
              f"a11y dialogs: the warning is a modal dialog ({card and _role_name(card)}, "
              f"{card and [pyatspi.stateToString(s) for s in card.getState().getStates()]})")
        click(go_ahead)
        target = os.path.join(folder, "saved.txt")
        if not answer_file_panel(app, known, target, "a11y dialogs"):
            return
        check(wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 60, 0.3),
              "a11y dialogs: the text file is written")
        # Named as the save it confirms.
        _check_window(_child_window("Saved saved.txt"), "Saved saved.txt", [(pyatspi.ROLE_PUSH_BUTTON, "Done")])
        subprocess.run(["xdotool", "key", "Return"], check=True)
        check(wait_until(lambda: _child_window("Saved saved.txt", 0.3) is None, 60),
              "a11y dialogs: the confirmation leaves the tree once closed")
    finally:
        stop(app)


def _description(node):
    try:
        return node.description
    except Exception:  # gone while read
        return None


def _list_named(frame, name):
    return find_matching(frame, lambda n: n.name == name and n.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE,
                                                                              pyatspi.ROLE_TREE_TABLE), limit=24)


def check_a11y_placeholders():
    """The texts drawn over an empty list are what the list says: "No Results for “…”" in the
    sidebar, "No prompts yet" in Settings ▸ Prompts; gone once the list holds rows again."""
    env = make_home("a11yplaceholders", database=generated(3000, "home-3000.db"))
    with running(env, "a11y placeholders") as (app, frame, wid):
        if frame is None:
            return
        listed = _list_named(frame, "Conversations")
        field = find_matching(frame, lambda n: n.name == "Search names and messages")
        if check(listed is not None and field is not None, "a11y placeholders: the sidebar's list and search field"):
            typed = type_into(wid, field, "zqxjzqxj", delay=40)
            said = "No Results for \u201Czqxjzqxj\u201D"
            # The list says so once the messages' words are indexed, which a new home does at start.
            check(typed == "zqxjzqxj" and wait_until(lambda: _description(listed) == said, 120, 0.25),
                  f"a11y placeholders: the empty list says {said!r} ({_description(listed)!r})")
            subprocess.run(["xdotool", "key", "Escape"], check=True)
            check(wait_until(lambda: _description(listed) == "", 60),
                  f"a11y placeholders: the list with rows again says nothing more ({_description(listed)!r})")

        press_keys(wid, "ctrl+comma")
        settings = wait_until(settings_window, 60, 0.25)
        if not check(settings is not None and open_tab(settings, "Prompts"),
                     "a11y placeholders: Settings opens on its Prompts tab"):
            return
        mine = wait_until(lambda: _list_named(settings, "My Prompts"), 60)
        if not check(mine is not None, "a11y placeholders: the list \"My Prompts\" is in the tree"):
            return
        check(wait_until(lambda: _description(mine) == "No prompts yet", 60),
              f"a11y placeholders: the empty \"My Prompts\" says \"No prompts yet\" ({_description(mine)!r})")
        add = showing_node(settings, "Write a new prompt", 60)
        if check(add is not None, "a11y placeholders: the bar offers \"Write a new prompt\""):
            _press(add)
            check(wait_until(lambda: _description(mine) == "", 60),
                  f"a11y placeholders: with a prompt the list says nothing more ({_description(mine)!r})")


GROUPS = {"a11ywindows": check_a11y_windows, "a11ydialogs": check_a11y_dialogs,
          "a11yplaceholders": check_a11y_placeholders}

