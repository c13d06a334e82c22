"""SIGKILL while Ostrel writes: during a Save for Upload, an export, Export All, a prompt save and
a run of settings changes. Each kill lands while the process holds a file open for writing in
the folder being written (read from /proc), so it strikes mid-write. Afterwards the settings
file, the saved prompts and the redaction anchors read back whole, Ostrel starts again and shows
them, and no half-written file carries a final name."""

from steps import *  # noqa: F401,F403  (the shared steps)

import configparser as _configparser
import json as _json
import sqlite3 as _sqlite3


# Ordinary words, so that a conversation's file takes a while to write.
_WORDS = ("we should plan the trip to the lake next summer and bring the blue tent, the good kettle "
          "and enough bread for everyone who comes along ")
_SECRET = "the wifi password: Blue42skyline"


def _big_home(name):
    """The generated home whose largest conversation is made long (every message some pages of
    words), listed first (it opens at launch) and beginning with a password (a flagged item to
    redact); every other message gets a paragraph, so that Export All has bytes to write."""
    path = os.path.join(WORK, name + "-chat.db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    listed = subprocess.run([OSTREL_KIT, "conversations", path], check=True, capture_output=True, text=True).stdout
    largest = max((_json.loads(line) for line in listed.splitlines() if line), key=lambda c: c["messageCount"])
    chats = largest["chatIDs"]
    marks = ",".join("?" * len(chats))
    db = _sqlite3.connect(path)
    try:
        db.execute("UPDATE message SET text = text || ' ' || ?, attributedBody = NULL WHERE text IS NOT NULL "
                   "AND associated_message_type = 0 AND item_type = 0", (_WORDS * 2,))
        db.execute("UPDATE message SET text = text || ' ' || ? WHERE ROWID IN (SELECT message_id FROM "
                   f"chat_message_join WHERE chat_id IN ({marks})) AND text IS NOT NULL", (_WORDS * 60, *chats))
        rows = db.execute("SELECT m.ROWID FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID "
                          f"WHERE j.chat_id IN ({marks}) AND m.associated_message_type = 0 AND m.item_type = 0 "
                          "AND m.text IS NOT NULL ORDER BY m.date", chats).fetchall()
        db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (_SECRET, rows[0][0]))
        newest = db.execute("SELECT MAX(date) FROM message").fetchone()[0]
        db.execute("UPDATE message SET date = ? WHERE ROWID = ?", (newest + 60_000_000_000, rows[-1][0]))
        db.execute("UPDATE chat_message_join SET message_date = ? WHERE message_id = ?", (newest + 60_000_000_000,
                                                                                          rows[-1][0]))
        db.commit()
    finally:
        db.close()
    return make_home(name, database=path, settings={"page.showInspector": "true", "scope.targetID": "chatgpt"})


def _writing(pid, folder):
    """Files under `folder` that the process holds open for writing (lock files aside)."""
    found = []
    try:
        fds = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return found
    for fd in fds:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            if not target.startswith(folder + os.sep) or target.endswith(".lock"):
                continue
            with open(f"/proc/{pid}/fdinfo/{fd}", encoding="ascii") as info:
                flags = int(next(line for line in info if line.startswith("flags:")).split()[1], 8)
        except (OSError, StopIteration, ValueError):
            continue
        if flags & (os.O_WRONLY | os.O_RDWR):
            found.append(target)
    return found


def _kill_while_writing(app, folder, timeout=300, ready=lambda: True, begin=None):
    """SIGKILL the moment the process writes a file under `folder` (once `ready()` holds); the
    file it was writing, or None when no write was seen. With `begin`, the process is stopped
    first and `begin()` (the key that starts the write) runs while it is, so that a write made
    as soon as the key arrives is still stepped through."""
    if begin is not None:
        app.send_signal(signal.SIGSTOP)
        begin()
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and app.poll() is None:
        # The process runs a millisecond at a time and is looked at while stopped, so that a
        # file written in a few milliseconds on a fast machine is still seen open.
        app.send_signal(signal.SIGCONT)
        time.sleep(0.001)
        app.send_signal(signal.SIGSTOP)
        seen = _writing(app.pid, folder)
        if seen and ready():
            app.send_signal(signal.SIGKILL)
            app.wait()
            return seen[0]
    if app.poll() is None:
        app.send_signal(signal.SIGCONT)
    if app.poll() is None:
        app.send_signal(signal.SIGKILL)
        app.wait()
    return None


def _settings_read_back(env, what):
    """The settings file parses as an INI file with its [General] section; its values."""
    path = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")
    parser = _configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    try:
        with open(path, encoding="utf-8") as conf:
            parser.read_file(conf)
        values = dict(parser["General"])
    except (OSError, UnicodeDecodeError, _configparser.Error, KeyError) as error:
        check(False, f"killsafety: after {what} Ostrel.conf reads back whole ({error})")
        return {}
    check(values.get("onboarding.welcomeCompleted") == "true",
          f"killsafety: after {what} Ostrel.conf reads back whole ({len(values)} keys)")
    leftovers = [n for n in os.listdir(os.path.dirname(path)) if n not in ("Ostrel.conf", "Ostrel.conf.lock")
                 and not n.startswith("Ostrel.conf.")]
    check(not leftovers, f"killsafety: after {what} no other file in the settings folder ({leftovers})")
    return values


def _prompts_read_back(env, what):
    path = os.path.join(env["XDG_DATA_HOME"], "org.ostrel.Ostrel", "MyPrompts.json")
    try:
        with open(path, encoding="utf-8") as prompts:
            stored = _json.load(prompts)
    except (OSError, ValueError) as error:
        check(False, f"killsafety: after {what} MyPrompts.json reads back whole ({error})")
        return None
    check(True, f"killsafety: after {what} MyPrompts.json reads back whole")
    return stored


def _anchor_keys(values):
    return {k: v for k, v in values.items() if k.startswith("redaction.")}


def _redact(env, frame):
    """Presses Redact for the password, found afresh by its name as it stands now; the anchors
    stored. The review list makes its rows anew with each render of the page, which on a busy
    machine comes while the large conversation is measured: a press that reaches a row already
    gone does nothing, and only then is the row, found afresh, pressed again. (Redact only ever
    adds the item: a second press of a Redact row can never take the redaction back.)"""
    for _ in range(5):
        redact = _showing_button(frame, lambda name: name.startswith("Redact password"), 60)
        if redact is None:
            break
        press_action(redact)
        outcome = wait_until(lambda: _anchor_keys(conf_values(env)) or ("gone" if _gone(redact) else None), 60)
        if outcome != "gone":
            return outcome or {}
        print("killsafety: the Redact row pressed was made anew before the redaction was stored", flush=True)
    # The row went, its press landed or not: once it landed the item's row offers Unredact.
    return wait_until(lambda: _anchor_keys(conf_values(env)), 60) or {}


def _gone(node):
    """Whether the accessible object no longer stands for a widget of the application."""
    try:
        return node.getState().contains(pyatspi.STATE_DEFUNCT) or node.getRole() == pyatspi.ROLE_INVALID
    except Exception:  # noqa: BLE001  (an object the application dropped answers nothing)
        return True


def _showing_button(frame, test, timeout=30):
    return wait_until(lambda: find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n)
                                            and test(n.name or ""), limit=22), timeout, 0.25)


def _type_into_panel(app, known, path, enter=True):
    """Answers the save or folder panel that opens with `path`, as a user types it; without
    `enter`, the path is typed and Return is left to the caller (`_press_return`)."""
    panel = new_window(app.pid, known)
    if not check(panel is not None, "killsafety: the file panel opens"):
        subprocess.run(["import", "-window", "root", os.path.join(WORK, "killsafety-no-panel.png")], check=False)
        return False
    return type_into_file_panel(panel, path, "killsafety", delay=10, enter=enter)


def _press_return():
    subprocess.run(["xdotool", "key", "Return"], check=True)


def _started(env, what):
    app = start(env)
    frame = ready_frame()
    if not check(frame is not None, f"killsafety: Ostrel starts {what}"):
        return app, None, None
    wid = wait_until(lambda: main_windows(app.pid), 60)[0]
    return app, frame, wid


def _final_names_whole(folder, final_names, what):
    """Only temporary names or nothing: no final name holds a partial file."""
    present = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    check(not [n for n in present if n in final_names],
          f"killsafety: after {what} no file carries its final name ({present})")


def check_kill_during_outputs():
    env = _big_home("killsafety")
    saves = os.path.join(env["HOME"], "saves")
    os.makedirs(saves)

    # 1. A redaction (its anchor goes into the settings file), then Save for Upload of the
    #    large conversation, killed.
    app, frame, wid = _started(env, "on the large conversation")
    try:
        if frame is None:
            return
        # The inspector lists the flagged items once the large conversation is scanned, which on
        # a busy machine takes minutes.
        redact = _showing_button(frame, lambda name: name.startswith("Redact password"), 300)
        if not check(redact is not None, "killsafety: the inspector offers Redact for the password"):
            return
        anchors = _redact(env, frame)
        check(bool(anchors), f"killsafety: the redaction is in Ostrel.conf ({sorted(anchors)})")
        # Until the large transcript is measured the button offers the copy; it turns to the
        # save once the measure is in, which on a busy machine takes a while.
        hero = _showing_button(frame, lambda name: name == "Save for Upload", 300)
        if hero is None:
            shown = _showing_button(frame, lambda name: name.startswith("Copy for "), 0)
        if not check(hero is not None,
                     f"killsafety: the large conversation asks to be saved ({hero.name if hero is not None else shown and shown.name})"):
            return
        known = set(main_windows(app.pid))
        hero.queryAction().doAction(0)
        pump()
        go_ahead_if_warned(frame, app.pid, known)
        if not _type_into_panel(app, known, os.path.join(saves, "upload.txt"), enter=False):
            return
        # The transcript is ready before the panel closes, so the file is written at once:
        # the stepping starts before the Return that accepts the panel.
        seen = _kill_while_writing(app, saves, begin=_press_return)
        check(seen is not None, f"killsafety: SIGKILL lands while the saved file is written ({seen})")
    finally:
        stop(app)
    _final_names_whole(saves, {"upload.txt"}, "a killed save")
    values = _settings_read_back(env, "a killed save")
    check(_anchor_keys(values) == anchors, "killsafety: the redaction anchors read back unchanged")

    # 2. Ostrel starts again with the redaction; File ▸ Export…, killed.
    app, frame, wid = _started(env, "again after the killed save")
    try:
        if frame is None:
            return
        check(_showing_button(frame, lambda name: name == "Unredact", 300) is not None,
              "killsafety: the redaction is still there after the kill")
        # File ▸ Export… by its keys, once the menu offers it.
        check(bool(wait_until(lambda: menu_items(frame).get("Export\u2026", ("", False))[1], 300, 0.5)),
              "killsafety: File offers Export\u2026 for the large conversation")
        known = set(main_windows(app.pid))
        press_keys(wid, "ctrl+s")
        go_ahead_if_warned(frame, app.pid, known)
        if not _type_into_panel(app, known, os.path.join(saves, "exported.txt"), enter=False):
            return
        # The transcript is ready before the panel closes, so the file is written at once:
        # the stepping starts before the Return that accepts the panel.
        seen = _kill_while_writing(app, saves, begin=_press_return)
        check(seen is not None, f"killsafety: SIGKILL lands while the export is written ({seen})")
    finally:
        stop(app)
    _final_names_whole(saves, {"upload.txt", "exported.txt"}, "a killed export")
    _settings_read_back(env, "a killed export")


def check_kill_during_export_all():
    env = _big_home("killexportall")

    # 1. Export All into a new folder, killed once some files are in place.
    killed_folder = os.path.join(env["HOME"], "all-killed")
    whole_folder = os.path.join(env["HOME"], "all-whole")
    app, frame, wid = _started(env, "for Export All")
    try:
        if frame is None:
            return
        if not _export_all(app, frame, wid, killed_folder):
            return
        seen = _kill_while_writing(app, killed_folder,
                                   ready=lambda: len([n for n in os.listdir(killed_folder) if not n.startswith(".")]) >= 2)
        check(seen is not None, f"killsafety: SIGKILL lands while Export All writes a file ({seen})")
    finally:
        stop(app)
    _settings_read_back(env, "a killed Export All")

    # 2. Ostrel starts again; an Export All left alone gives the files to compare with.
    app, frame, wid = _started(env, "again after the killed Export All")
    try:
        if frame is None:
            return
        if not _export_all(app, frame, wid, whole_folder):
            return
        done = wait_until(lambda: showing_node(frame, "Done", 1) is not None or
                          _showing_button(frame, lambda name: name in ("Done", "Show in Folder", "Open Folder"), 1),
                          180, 1)
        check(bool(done), "killsafety: an Export All left alone finishes")
    finally:
        stop(app)
    kept = [n for n in sorted(os.listdir(killed_folder)) if not n.startswith(".")]
    differing = []
    for name in kept:
        with open(os.path.join(killed_folder, name), "rb") as a:
            try:
                with open(os.path.join(whole_folder, name), "rb") as b:
                    if a.read() != b.read():
                        differing.append(name)
            except FileNotFoundError:
                differing.append(name)
    check(bool(kept) and not differing,
          f"killsafety: every file of the killed Export All under its final name is whole "
          f"({len(kept)} kept, differing {differing[:3]})")


def _export_all(app, frame, wid, folder):
    """Ctrl+Shift+E, the text format, a new folder typed into the panel; True once it runs."""
    press_keys(wid, "ctrl+shift+e")
    row = _showing_button(frame, lambda name: name.startswith("Export as "), 60) or wait_until(
        lambda: find_matching(frame, lambda n: (n.name or "").startswith("Export as ") and is_showing(n), limit=22), 60, 0.25)
    if not check(row is not None, "killsafety: the Export All sheet offers its formats"):
        return False
    known = set(main_windows(app.pid))
    row.queryAction().doAction(0)
    pump()
    if not _type_into_panel(app, known, folder):
        return False
    # The archive is checked first (a while on a long history); then the count to confirm and,
    # with flagged items, the go-ahead.
    def step():
        if os.path.isdir(folder):
            return True
        button = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n) and (
            (n.name or "") == "Export Anyway" or ((n.name or "").startswith("Export ") and "conversation" in n.name)),
            limit=22)
        if button is not None:
            button.queryAction().doAction(0)
            pump()
        return False
    wait_until(step, 180, 0.5)
    made = wait_until(lambda: os.path.isdir(folder), 60, 0.1)
    if not made:
        subprocess.run(["import", "-window", "root", os.path.join(WORK, "killsafety-no-folder.png")], check=False)
        print("      buttons:", [n for n in names_under(frame, limit=22) if n.startswith("Export") or "Cancel" in n],
              flush=True)
    return check(made, "killsafety: Export All makes its folder")


def check_kill_during_settings():
    env = _big_home("killsettings")
    prompts_folder = os.path.join(env["XDG_DATA_HOME"], "org.ostrel.Ostrel")
    config_folder = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel")

    # 1. A redaction and a saved prompt, then a prompt typed on and killed mid-save.
    app, frame, wid = _started(env, "for the settings kills")
    typing = None
    try:
        if frame is None:
            return
        # The inspector lists the flagged items once the large conversation is scanned, which on
        # a busy machine takes minutes.
        redact = _showing_button(frame, lambda name: name.startswith("Redact password"), 300)
        if not check(redact is not None, "killsettings: the inspector offers Redact for the password"):
            return
        anchors = _redact(env, frame)
        check(bool(anchors), "killsettings: the redaction is in Ostrel.conf")
        press_keys(wid, "ctrl+comma")
        settings = wait_until(settings_window, 60, 0.25)
        if not check(settings is not None, "killsettings: Settings opens"):
            return
        tab = find_node(settings, pyatspi.ROLE_PAGE_TAB, "Prompts")
        press_action(tab)
        new_prompt = showing_node(settings, "New Prompt", 60)
        if not check(new_prompt is not None, "killsettings: the Prompts tab offers New Prompt"):
            return
        new_prompt.queryAction().doAction(0)
        pump()
        field = prompt_field(settings)
        if not check(field is not None, "killsettings: the new prompt's field is on screen"):
            return
        typed = type_into(settings_wid(app.pid), field, "Keep this prompt", delay=20)
        check(typed == "Keep this prompt", f"killsettings: the prompt is typed ({typed!r})")
        subprocess.run(["xdotool", "key", "Tab"], check=True)
        check(wait_until(lambda: "Keep this prompt" in open(os.path.join(prompts_folder, "MyPrompts.json"),
                                                            encoding="utf-8").read(), 10),
              "killsettings: the prompt is saved")
        # A second prompt, typed on while the kill waits for one of its saves.
        new_prompt = _showing_button(settings, lambda name: name == "Write a new prompt", 60)
        if new_prompt is not None:
            new_prompt.queryAction().doAction(0)
            pump()
            time.sleep(0.5)
        typing = subprocess.Popen(["xdotool", "type", "--delay", "15", "a prompt that is typed on and on " * 8])
        seen = _kill_while_writing(app, prompts_folder, 30)
        check(seen is not None, f"killsettings: SIGKILL lands while a prompt is saved ({seen})")
    finally:
        if typing is not None:
            stop_typing(typing)
        stop(app)
    values = _settings_read_back(env, "a killed prompt save")
    check(_anchor_keys(values) == anchors, "killsettings: the redaction anchors read back unchanged")
    stored = _prompts_read_back(env, "a killed prompt save")
    check("Keep this prompt" in _json.dumps(stored), "killsettings: the saved prompt is still in the file")

    # 2. Many settings writes in a row (a switch toggled by key), killed mid-write.
    app, frame, wid = _started(env, "again after the killed prompt save")
    toggling = None
    try:
        if frame is None:
            return
        press_keys(wid, "ctrl+comma")
        settings = wait_until(settings_window, 60, 0.25)
        if not check(settings is not None, "killsettings: Settings opens again"):
            return
        press_action(find_node(settings, pyatspi.ROLE_PAGE_TAB, "Transcript"))
        switch = wait_until(lambda: find_node(settings, pyatspi.ROLE_CHECK_BOX, "Keep reactions"), 60)
        if not check(switch is not None, "killsettings: the Transcript tab has Keep reactions"):
            return
        window_id = settings_wid(app.pid)
        press_keys(window_id, "ctrl+a")
        switch.queryComponent().grabFocus()
        time.sleep(0.3)
        toggling = subprocess.Popen(["sh", "-c", "for i in $(seq 400); do xdotool key space; done"],
                                    start_new_session=True)
        seen = _kill_while_writing(app, config_folder, 60)
        check(seen is not None, f"killsettings: SIGKILL lands while Ostrel.conf is written ({seen})")
    finally:
        if toggling is not None:
            stop_typing(toggling)
        stop(app)
    values = _settings_read_back(env, "a killed settings write")
    check(_anchor_keys(values) == anchors, "killsettings: the redaction anchors read back unchanged")
    _prompts_read_back(env, "a killed settings write")

    # 3. Ostrel starts again: no damaged copy; the redaction and the prompt are shown.
    app, frame, wid = _started(env, "after the settings kills")
    try:
        if frame is None:
            return
        check(_showing_button(frame, lambda name: name == "Unredact", 60) is not None,
              "killsettings: the redaction is shown after the kills")
        press_keys(wid, "ctrl+comma")
        settings = wait_until(settings_window, 60, 0.25)
        if settings is not None:
            press_action(find_node(settings, pyatspi.ROLE_PAGE_TAB, "Prompts"))
        field = settings and wait_until(
            lambda: next((n for n in nodes_named(settings, (PROMPT_FIELD,), limit=20) if is_showing(n)), None), 60, 0.25)
        if check(field is not None, "killsettings: Settings shows a saved prompt"):
            text = field.queryText()
            check(text.getText(0, text.characterCount) == "Keep this prompt",
                  f"killsettings: the first prompt reads back ({text.getText(0, text.characterCount)!r})")
    finally:
        stop(app)
    damaged = [n for n in os.listdir(config_folder) if ".damaged" in n]
    check(not damaged, f"killsettings: Ostrel found nothing damaged to set aside ({damaged})")
    errors = app.stderr.read().decode(errors="replace") if app.stderr else ""
    check("could not be read" not in errors, f"killsettings: no settings file was unreadable ({errors[-300:]!r})")


GROUPS = {"killsafety": check_kill_during_outputs, "killexportall": check_kill_during_export_all,
          "killsettings": check_kill_during_settings}
