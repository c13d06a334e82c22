"""The main window as it first comes: the desktop file, one window with the tray's menu and a
second start that raises it, the minimum size with the inspector, random bytes as chat.db, the
loading texts of a large history, and the sidebar's rows, search and sparse-history card."""

from steps import *  # noqa: F401,F403  (the shared steps)


def check_desktop_file():
    result = subprocess.run(["desktop-file-validate", DESKTOP_FILE], capture_output=True, text=True)
    check(result.returncode == 0 and not result.stdout.strip(), "desktop-file-validate " + result.stdout.strip())


def check_main_window_and_tray():
    env = make_home("main", database=generated(3000, "home-3000.db"), settings={"appearance.theme": "dark"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "a frame named \"Ostrel\" once the conversations are loaded"):
            return
        windows = wait_until(lambda: main_windows(app.pid), 60)
        check(len(windows) == 1, f"one main window ({windows})")
        wid = windows[0]
        check(window_size(wid) == (1120, 740), f"main window 1120×740 (got {window_size(wid)})")
        check(minimum_size(wid) == (820, 520), f"minimum 820 by 520 (got {minimum_size(wid)})")
        # Below the transcript card, in the page's margin, once painted.
        wait_until(lambda: pixel(wid, 900, 733) == "1E1B18", 60, 0.2)
        check(pixel(wid, 900, 733) == "1E1B18", f"dark window background (got {pixel(wid, 900, 733)})")
        check(inet_sockets(app.pid) == [], f"no internet socket ({inet_sockets(app.pid)})")

        second = subprocess.run([OSTREL], env=env, capture_output=True, text=True, timeout=30)
        check(second.returncode == 0, f"a second ostrel exits 0 (got {second.returncode}: {second.stderr.strip()})")
        time.sleep(0.5)
        names = [f.name for f in frames(ostrel_app())]
        check(len(main_windows(app.pid)) == 1 and sum(map(is_ready_title, names)) == 1,
              f"one frame after the second start ({main_windows(app.pid)}, {names})")
        unknown = subprocess.run([OSTREL, "no-such-command"], env=env, capture_output=True, text=True, timeout=30)
        check(unknown.returncode == 2, f"an unknown command exits 2 (got {unknown.returncode})")

        check_tray(app)
    finally:
        stop(app)


def inet_sockets(pid):
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    found = []
    for table in ("tcp", "tcp6", "udp", "udp6", "raw", "raw6"):
        try:
            with open(f"/proc/{pid}/net/{table}", encoding="ascii") as lines:
                for line in list(lines)[1:]:
                    fields = line.split()
                    if len(fields) > 9 and fields[9] in inodes:
                        found.append(table)
        except OSError:
            pass
    return found


def check_tray(app):
    icon = wait_until(lambda: tray_icon(app.pid), 60)
    if not check(icon is not None, "the tray icon is embedded in the tray"):
        return
    with FocusEvents() as focus:
        # A left click opens the same menu as a right click.
        open_popup(lambda: subprocess.run(["xdotool", "mousemove", "--window", icon, "4", "4", "click", "1"],
                                          check=True), app.pid)
        row = focus.after_key("Down")
    if not check(row is not None, "a tray menu row takes focus"):
        return
    menu = row.parent
    rows = []
    quit_row = None
    for i in range(menu.childCount):
        row = menu.getChildAtIndex(i)
        if row.getRole() == pyatspi.ROLE_SEPARATOR or not row.name:
            rows.append("—")
            continue
        binding = ""
        try:
            binding = row.queryAction().getKeyBinding(0)
        except NotImplementedError:
            pass
        enabled = row.getState().contains(pyatspi.STATE_ENABLED)
        rows.append(f"{row.name}|{binding}" + ("" if enabled else "|disabled"))
        if row.name == "Quit Ostrel":
            quit_row = row
    expected = ["Quick Copy…|Super+Alt+L", "Open Ostrel|", "—", "Settings…|", "Quit Ostrel|Ctrl+Q"]
    check(rows == expected, f"tray rows {rows}")
    if quit_row is None:
        return
    action = quit_row.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "click", "activate", "Press"):
            action.doAction(i)
            break
    else:
        action.doAction(0)
    try:
        status = app.wait(20)
    except subprocess.TimeoutExpired:
        status = None
    check(status == 0, f"Quit Ostrel exits 0 (got {status})")


def check_inspector_minimum():
    env = make_home("inspector", database=generated(3000, "home-3000.db"), settings={"page.showInspector": "true"})
    app = start(env)
    try:
        windows = wait_until(lambda: main_windows(app.pid), 60)
        check(bool(windows) and minimum_size(windows[0]) == (1080, 520),
              f"minimum 1080 by 520 with the inspector (got {windows and minimum_size(windows[0])})")
        status = stop(app)
        check(status == 0, f"SIGTERM quits cleanly (got {status})")
    finally:
        stop(app)


def check_failed():
    env = make_home("failed", raw_database=os.urandom(8192))
    app = start(env)
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        seen = wait_until(lambda: "Ostrel could not read your messages" in names_under(frame), 60, 0.5) if frame else False
        check(bool(seen), "random bytes as chat.db show \"Ostrel could not read your messages\"")
    finally:
        stop(app)


def check_loading_texts():
    env = make_home("big", database=generated(BIG_MESSAGES, "home-1000000.db"))
    app = start(env)
    try:
        seen = set()
        titles = set()
        bars = set()
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            for frame in frames(ostrel_app()):
                before = frame.name
                nodes = nodes_named(frame, LOADING_TEXTS)
                # A screen just replaced may linger in the tree a moment: only a showing one counts,
                # and only while the title held still around the walk.
                showing = [n for n in nodes if n.getState().contains(pyatspi.STATE_SHOWING)]
                if showing and frame.name == before:
                    seen.update(n.name for n in showing)
                    titles.add(before)
                    # What the window manager writes in the title bar meanwhile, read while the
                    # loading text still shows.
                    for wid in main_windows(app.pid):
                        properties = title_properties(wid)
                        if any(n.getState().contains(pyatspi.STATE_SHOWING) for n in showing):
                            bars.add((properties["_NET_WM_NAME"], properties["WM_NAME"]))
                if is_ready_title(before) and not nodes:
                    deadline = 0
            time.sleep(0.05)
        check("Finding your conversations…" in seen, f"loading texts on the large home ({sorted(seen)})")
        # No conversation's title while loading: readers hear the window as "Ostrel".
        check(titles == {"Ostrel"}, f"the loading window is named Ostrel for readers ({titles})")
        # Its title bar is bare: both of the X window's titles are set, and blank.
        check(bool(bars) and all(net is not None and name is not None and not net.strip() and not name.strip()
                                 for net, name in bars), f"the loading window's title bar is bare ({sorted(bars, key=str)})")
        check(ready_frame(300) is not None, "the large home reaches the ready page")
    finally:
        stop(app)


def check_page_sidebar():
    env = make_home("page", database=generated(3000, "home-3000.db"))
    with running(env, "page") as (app, frame, wid):
        if frame is None:
            return
        # The sparse-history card, when shown, is a panel named by its title beside the list; every
        # row of the list is a conversation.
        rows = wait_until(lambda: [row for row in list_rows(frame) if row], 60)
        card = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PANEL
                             and (n.name or "").startswith("Only seeing"))
        check(bool(rows) and all(", " in row for row in rows), f"page: rows read as their labels ({rows[:3]})")
        field = find_matching(frame, lambda n: n.name == "Search names and messages")
        if not check(field is not None, "page: the search field is in the tree"):
            return
        typed = type_into(wid, field, "dinner", delay=40)
        check(typed == "dinner", f"page: the search field reads the typed word ({typed!r})")
        hits = wait_until(lambda: [r for r in list_rows(frame) if "dinner" in r.lower()], 60)
        check(bool(hits), f"page: typing a word lists its message hits with excerpts ({hits[:2]})")
        dismiss = find_matching(frame, lambda n: n.name == "Dismiss" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if card is not None:
            check(dismiss is not None, f"page: the sparse-history card ({card.name}) can be dismissed from the tree")
        if dismiss is None:
            return
        dismiss.queryAction().doAction(0)
        time.sleep(0.5)
    with running(env, "page: relaunched") as (app, frame, wid):
        if frame is None:
            return
        again = find_matching(frame, lambda n: n.name == "Dismiss" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        check(again is None, "page: a dismissed sparse-history card stays gone after a relaunch")


GROUPS = {"desktop": check_desktop_file, "main": check_main_window_and_tray, "inspector": check_inspector_minimum,
          "failed": check_failed, "page": check_page_sidebar, "loading": check_loading_texts}
