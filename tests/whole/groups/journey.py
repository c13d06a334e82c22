"""A user's journeys through the ready window: a conversation picked and fitted to an AI, copied
through the warning, redacted across a restart, exported in every format and all at once; the
fitting and the copy once more with the keyboard alone; and a name on every control that takes
focus."""

from steps import *  # noqa: F401,F403  (the shared steps)

import csv as _csv
import json as _json
import sqlite3

LONG_WORDS = ("we walked along the river after dinner and talked about the garden the weather the new "
              "kitchen table and whether the train would be late again on monday morning ")


def _clipboard(target=None):
    command = ["xclip", "-selection", "clipboard", "-o"] + (["-t", target] if target else [])
    result = subprocess.run(command, capture_output=True, timeout=10)
    return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else ""


def _set_clipboard(text):
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), check=True, timeout=10)


def _on_screen(frame, test, timeout=60, limit=24):
    def probe():
        return find_matching(frame, lambda n: is_showing(n) and test(n), limit=limit)
    return wait_until(probe, timeout, 0.25)


def _button(frame, name, timeout=60):
    return _on_screen(frame, lambda n: n.name == name and n.getRole() in (
        pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_CHECK_BOX,
        pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_LIST_ITEM), timeout)


def _listing(path):
    """The conversations of a database as the kit lists them: the sidebar's order."""
    listed = subprocess.run([OSTREL_KIT, "conversations", path], check=True, capture_output=True, text=True).stdout
    return [_json.loads(line) for line in listed.splitlines() if line.strip()]


def _chat_messages(db, chat_ids):
    """The conversation's messages (not reactions or events), oldest first: ROWID and date."""
    marks = ",".join("?" * len(chat_ids))
    return db.execute("SELECT m.ROWID, m.date FROM message m JOIN chat_message_join j ON j.message_id = m.ROWID "
                      f"WHERE j.chat_id IN ({marks}) AND m.associated_message_type = 0 AND m.item_type = 0 "
                      "AND m.date IS NOT NULL ORDER BY m.date ASC", chat_ids).fetchall()


# The conversation made long: the generated home's longest among its first few.
LONG_INDEX = 4


def _long_home(name, settings=None, flagged=False):
    """A copy of the generated home whose fifth listed conversation is long: every message
    more than forty days older than its newest carries a paragraph, so that everything is too
    long for a small plan while its last month fits. With `flagged`, the newest message of that
    conversation holds a card number and a password. The home and that conversation's name."""
    path = os.path.join(WORK, name + ".db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    picked = _listing(path)[LONG_INDEX]
    db = sqlite3.connect(path)
    try:
        rows = _chat_messages(db, picked["chatIDs"])
        newest = rows[-1][1]
        forty_days = 40 * 86400 * 1_000_000_000
        old = [rowid for rowid, date in rows if date is not None and date < newest - forty_days]
        each = max(200, 140_000 // max(1, len(old)))
        paragraph = (LONG_WORDS * (each // len(LONG_WORDS) + 1))[:each]
        for rowid in old:
            db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (paragraph, rowid))
        if flagged:
            db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?",
                       ("the card is 4111 1111 1111 1111 and the password: Tr0ub4dor&3xyz", rows[-1][0]))
        db.commit()
    finally:
        db.close()
    return make_home(name, database=path, settings=settings), LONG_INDEX


def _fit_sentence(frame):
    """The fit sentence's words as spoken: its text label under the node named "Fit"."""
    fit = find_matching(frame, lambda n: n.name == "Fit" and is_showing(n), limit=24)
    if fit is None:
        return ""
    return next((n for n in names_under(fit) if n.endswith(".") and n != "Fit"), "")


def _fit_reads(frame, sentence, timeout=60):
    return wait_until(lambda: _fit_sentence(frame) == sentence, timeout, 0.25)


def _row(frame, index):
    """The sidebar row at `index` among the conversations' rows (a card has no label)."""
    conversations = find_matching(frame, lambda n: n.name == "Conversations" and n.getRole() == pyatspi.ROLE_LIST)
    if conversations is None:
        return None
    rows = [conversations.getChildAtIndex(i) for i in range(conversations.childCount)]
    rows = [row for row in rows if row is not None and ", " in (row.name or "")]
    return rows[index] if index < len(rows) else None


def _row_name(frame, index):
    row = wait_until(lambda: _row(frame, index), 60, 0.25)
    return row.name.split(", ")[0] if row is not None else None


def _open_row(frame, index):
    """Clicks the sidebar row at `index`; True once the window is titled after it."""
    row = wait_until(lambda: _row(frame, index), 60, 0.25)
    if row is None:
        return False
    name = row.name.split(", ")[0]
    _click(row)
    return bool(wait_until(lambda: (ready_frame(5) or frame).name.startswith(name), 60, 0.25))


def _click(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)


def _pick_segment(frame, name):
    """Clicks the segment or tab titled `name` (How much, Which AI)."""
    node = _on_screen(frame, lambda n: n.name == name and n.getRole() != pyatspi.ROLE_LABEL, 60, 30)
    if node is None:
        return False
    _click(node)
    return True


def _menu_item(node):
    try:
        return node is not None and node.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                                                        pyatspi.ROLE_RADIO_MENU_ITEM)
    except Exception:  # gone while read
        return False


def _popup_item(name, opener):
    """A showing item of the popup menu that `opener` opens. Open popups are not children of the
    application in the tree: the menu is found through the item that takes focus on Down. A
    focus event of the window's own, late on a busy machine, is not taken for the menu's."""
    focus = _Focus()
    try:
        open_popup(opener)
        subprocess.run(["xdotool", "key", "Down"], check=True)
        wait_until(lambda: (pump(), _menu_item(focus.node))[1], 60)
        if not _menu_item(focus.node):
            return None
        menu = focus.node.parent
        _LAST_MENU.append(menu)

        def items():
            # A busy application may still be filling the menu's children in the tree.
            try:
                children = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
                return children if all(child is not None for child in children) else None
            except Exception:  # gone while read
                return None
        return next((item for item in wait_until(items, 60, 0.1) or [] if item.name == name and is_showing(item)), None)
    finally:
        focus.close()


_LAST_MENU = []


def _focused_menu():
    """The popup menu whose item took focus last through `_popup_item`."""
    return _LAST_MENU[-1] if _LAST_MENU else None


def _choose_plan(frame, plan):
    """Opens the plan menu beside the fit sentence and picks `plan` from it with the pointer."""
    button = _on_screen(frame, lambda n: " plan, " in (n.name or "") and n.getRole() != pyatspi.ROLE_LABEL, 60)
    if button is None:
        return False
    item = _popup_item(plan, lambda: _click(button))
    if item is None:
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        return False
    _click(item)
    return True


def _fit_flow(env, app, frame, index, wid, pick, prefix):
    """Flow 3 with `pick(frame, kind, value)` choosing a conversation, an AI, a plan, a range
    or Trim to Fit (the pointer's or the keyboard's way)."""
    name = _row_name(frame, index)
    if not check(name is not None and pick(frame, "row", index), f"{prefix}: picking {name} opens it"):
        return
    frame = ready_frame()
    check(_fit_reads(frame, "Fits in one Claude message.", 60),
          f"{prefix}: the whole of it fits a Claude message ({_fit_sentence(frame)!r})")
    pick(frame, "ai", "ChatGPT")
    check(wait_until(lambda: conf_value(env, "scope.targetID") == "chatgpt", 60), f"{prefix}: ChatGPT is kept")
    check(_fit_reads(frame, "Too long to paste into ChatGPT."),
          f"{prefix}: too long for ChatGPT's free plan ({_fit_sentence(frame)!r})")
    keep_shots(wid, prefix + "-too-long")
    pick(frame, "plan", "Pro (thinking)")
    check(wait_until(lambda: conf_value(env, "scope.planName") == "Pro (thinking)", 60),
          f"{prefix}: the plan is kept ({conf_value(env, 'scope.planName')})")
    check(_fit_reads(frame, "Fits in one ChatGPT message."),
          f"{prefix}: a larger plan fits it ({_fit_sentence(frame)!r})")
    pick(frame, "plan", "Free")
    check(_fit_reads(frame, "Too long to paste into ChatGPT."), f"{prefix}: back on Free it is too long again")
    pick(frame, "range", "Last month")
    check(wait_until(lambda: conf_value(env, "restore.preset") == "30d", 60), f"{prefix}: Last month is kept")
    check(_fit_reads(frame, "Fits in one ChatGPT message."),
          f"{prefix}: its last month fits ({_fit_sentence(frame)!r})")
    keep_shots(wid, prefix + "-fit")
    pick(frame, "range", "Everything")
    check(_fit_reads(frame, "Too long to paste into ChatGPT."), f"{prefix}: everything is too long again")
    if not check(pick(frame, "trim", None), f"{prefix}: the timeline offers Trim to Fit"):
        return
    check(_fit_reads(frame, "Fits in one ChatGPT message."),
          f"{prefix}: after Trim to Fit it fits ({_fit_sentence(frame)!r})")
    keep_shots(wid, prefix + "-trimmed")


def _pick_by_pointer(frame, kind, value):
    if kind == "row":
        return _open_row(frame, value)
    if kind in ("ai", "range"):
        return _pick_segment(frame, value)
    if kind == "plan":
        return _choose_plan(frame, value)
    # The timeline comes with the page; folded, it shows no Trim to Fit: unfold it first.
    timeline = _on_screen(frame, lambda n: n.name == "Conversation timeline")
    trim = _button(frame, "Trim to Fit", 1)
    if trim is None and timeline is not None:
        _click(timeline)
        trim = _button(frame, "Trim to Fit")
    if trim is None:
        return False
    _click(trim)
    return True


def check_fit():
    env, name = _long_home("journey-fit", settings={"scope.targetID": "claude"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "fit: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        _fit_flow(env, app, frame, name, wid, _pick_by_pointer, "flow3")
    finally:
        stop(app)


def _hero(frame, timeout=60):
    return _on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                      and ((n.name or "").startswith("Copy for ") or n.name == "Save for Upload"), timeout)


def _warning(frame, timeout=60):
    """The warning's go-ahead button while the warning is on screen, or None."""
    return _on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and " anyway (" in (n.name or ""),
                      timeout)


def _warning_gone(frame):
    return wait_until(lambda: _warning(frame, 0.3) is None, 60, 0.2)


def _copy_answers(env, frame, wid, press_copy, answer, prefix):
    """Flow 4: each of the warning's answers and what the clipboard then holds. `press_copy`
    asks for a copy; `answer(frame, which)` answers the warning with "review", "backdrop",
    "redactAll" (the pointer's or the keyboard's way)."""
    prompt = "Analyze the tone and dynamic of the conversation above."
    _set_clipboard("before the copy")
    for which, what in (("review", "Review opens the inspector"), ("backdrop", "a click beside the card (by keys: Escape) cancels"),
                        ("redactAll", "Redact all redacts every flagged item")):
        press_copy(frame)
        go_ahead = _warning(frame, 60)
        if not check(go_ahead is not None, f"{prefix}: a copy with flagged items left warns ({which})"):
            return
        if which == "review":
            heading = _on_screen(frame, lambda n: (n.name or "").startswith("We found "), 60)
            check(heading is not None and go_ahead.name.startswith("Copy anyway ("),
                  f"{prefix}: the warning names the copy ({go_ahead.name}; {heading and heading.name})")
            keep_shots(wid, prefix + "-warning")
        answer(frame, which)
        check(_warning_gone(frame), f"{prefix}: {what}, and the warning closes")
        check(_clipboard() == "before the copy", f"{prefix}: after {which} the clipboard is untouched ({_clipboard()[:40]!r})")
        if which == "review":
            check(wait_until(lambda: conf_value(env, "page.showInspector") == "true", 60), f"{prefix}: the inspector opens")
    press_copy(frame)
    # A copy held by the warning never reaches the clipboard: the copy made is the proof.
    copied = wait_until(lambda: (lambda text: text if text != "before the copy" else None)(_clipboard()), 60, 0.2) or ""
    check(bool(copied) and _warning(frame, 0.3) is None, f"{prefix}: with everything redacted the copy no longer warns")
    check(len(copied) > 200, f"{prefix}: the clipboard holds the transcript ({len(copied)} characters)")
    check(prompt in copied, f"{prefix}: and the prompt ({copied[-200:]!r})")
    check("4111 1111 1111 1111" not in copied and "Tr0ub4dor&3xyz" not in copied,
          f"{prefix}: and none of the redacted items")
    targets = _clipboard("TARGETS").split()
    check("org.nspasteboard.TransientType" in targets and "x-kde-passwordManagerHint" in targets,
          f"{prefix}: the copy is marked transient and secret ({targets})")
    check(_clipboard("x-kde-passwordManagerHint") == "secret", f"{prefix}: the password-manager hint reads secret")
    keep_shots(wid, prefix + "-copied")


def _warning_card(frame):
    """The warning's card: the go-ahead's holder (the header's found line shares its name)."""
    node = _warning(frame)
    while node is not None and node.name != "Sensitive data":
        node = node.parent
    return node


def _answer_by_pointer(frame, which):
    card = _warning_card(frame)
    if which in ("review", "redactAll"):
        _click(find_matching(card, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                             and n.name == {"review": "Review", "redactAll": "Redact all"}[which]))
    else:
        extents = card.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # Beside the card, on the dimmed page.
        subprocess.run(["xdotool", "mousemove", "--sync", str(extents.x - 60), str(extents.y + 40), "click", "1"],
                       check=True)


def _copy_by_pointer(frame):
    hero = _hero(frame)
    if hero is not None:
        _click(hero)


def check_copy():
    actions = group_file("actions")
    env = make_home("journey-copy", database=actions._flagged_copy("journey-copy-flagged"),
                    settings={"onboarding.intentPromptID": "tone"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "copy: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        _copy_answers(env, frame, wid, _copy_by_pointer, _answer_by_pointer, "flow4")
    finally:
        stop(app)


def _redaction_home(name):
    """A copy of the generated home whose first listed conversation, the one that opens,
    begins with a password and then a street name that nothing flags."""
    path = os.path.join(WORK, name + ".db")
    shutil.copyfile(generated(3000, "home-3000.db"), path)
    first = _listing(path)[0]
    db = sqlite3.connect(path)
    try:
        rows = _chat_messages(db, first["chatIDs"])
        for (rowid, _), text in zip(rows, ("the wifi password: Blue42skyline", "meet me on Larkspur tomorrow")):
            db.execute("UPDATE message SET text = ?, attributedBody = NULL WHERE ROWID = ?", (text, rowid))
        db.commit()
    finally:
        db.close()
    return make_home(name, database=path, settings={"page.showInspector": "true"})


def _transcript(frame, timeout=60):
    return _on_screen(frame, lambda n: n.name == "Transcript, reading view", timeout)


def _transcript_text(frame):
    node = _transcript(frame, 5)
    if node is None:
        return ""
    text = node.queryText()
    return text.getText(0, min(text.characterCount, 400000))


def _keyring_items():
    """The labels and attributes of the items in the run's keyring."""
    import gi
    gi.require_version("Secret", "1")
    from gi.repository import Secret
    service = Secret.Service.get_sync(Secret.ServiceFlags.LOAD_COLLECTIONS, None)
    found = []
    for collection in service.get_collections() or []:
        collection.load_items_sync(None)
        for item in collection.get_items() or []:
            found.append((item.get_label(), dict(item.get_attributes())))
    return found


def check_redactions():
    env = _redaction_home("journey-redact")
    conf = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "redact: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        redact = _on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                            and (n.name or "").startswith("Redact password"), 60)
        if not check(redact is not None, "redact: the inspector offers Redact for the password"):
            return
        _click(redact)
        check(_on_screen(frame, lambda n: n.name == "Unredact", 60) is not None, "redact: the row now offers Unredact")
        check(wait_until(lambda: "Blue42skyline" not in _transcript_text(frame), 60),
              "redact: the reading view no longer shows the password")
        keep_shots(wid, "flow5-inspector")

        transcript = _transcript(frame)
        shown = _transcript_text(frame)
        at = shown.find("Larkspur")
        if not check(at >= 0, "redact: the reading view shows the street"):
            return
        transcript.queryText().setSelection(0, at, at + len("Larkspur"))
        press_keys(wid, "ctrl+BackSpace")
        check(wait_until(lambda: "Larkspur" not in _transcript_text(frame), 60),
              "redact: Redact Selection takes the street out of the reading view")
        keep_shots(wid, "flow5-selection")
        press_keys(wid, "ctrl+q")
        try:
            status = app.wait(30)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, f"redact: Ctrl+Q quits ({status})")
    finally:
        stop(app)
    with open(conf, encoding="utf-8") as stored:
        written = stored.read()
    check("Blue42skyline" not in written and "Larkspur" not in written, "redact: the settings never hold the items")
    anchors = next((line for line in written.splitlines() if line.startswith("redaction.anchors")), "")
    check(anchors.count('\\"fingerprint\\"') == 2, f"redact: the settings file holds both fingerprints ({anchors[:160]})")
    keys = _keyring_items()
    check(bool(keys), f"redact: the run's keyring holds the key ({[label for label, _ in keys]})")

    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "redact: the ready page again"):
            return
        check(_transcript(frame) is not None and wait_until(lambda: "Larkspur" not in _transcript_text(frame)
                                                            and "Blue42skyline" not in _transcript_text(frame)
                                                            and len(_transcript_text(frame)) > 100, 30),
              "redact: both redactions are still there after a restart")
        check(_on_screen(frame, lambda n: n.name == "Unredact", 60) is not None,
              "redact: the inspector still lists the password as redacted")
    finally:
        stop(app)


def _opens(path, kind):
    """Whether the file opens in its reader, and what the reader says."""
    try:
        if kind == "txt":
            with open(path, encoding="utf-8") as text:
                body = text.read()
            return len(body) > 100, f"{len(body)} characters"
        if kind == "jsonl":
            with open(path, encoding="utf-8") as lines:
                records = [_json.loads(line) for line in lines if line.strip()]
            return len(records) > 1 and all(isinstance(r, dict) for r in records), f"{len(records)} records"
        if kind == "pdf":
            info = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
            pages = re.search(r"Pages:\s+(\d+)", info.stdout)
            return info.returncode == 0 and pages is not None and int(pages.group(1)) >= 1, info.stderr.strip() or (
                pages and pages.group(0))
        if kind == "docx":
            import docx
            paragraphs = [p.text for p in docx.Document(path).paragraphs if p.text.strip()]
            return len(paragraphs) > 1, f"{len(paragraphs)} paragraphs"
        if kind == "xlsx":
            import openpyxl
            sheet = openpyxl.load_workbook(path, read_only=True).worksheets[0]
            rows = list(sheet.iter_rows(values_only=True))
            return len(rows) > 1, f"{len(rows)} rows"
        if kind == "csv":
            with open(path, encoding="utf-8-sig", newline="") as table:
                rows = list(_csv.reader(table))
            return len(rows) > 1 and len({len(r) for r in rows}) == 1, f"{len(rows)} rows"
    except Exception as error:  # the reader's own complaint is the finding
        return False, repr(error)
    return False, "unknown kind"


def _dialog_windows(pid, known):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "."],
                            capture_output=True, text=True)
    return [w for w in result.stdout.split() if w not in known and (window_size(w) or (0, 0))[0] >= 300]


def _answer_file_dialog(app, known, target, prefix, shot=None):
    """Types `target` into the file dialog that opens over the window and accepts it."""
    dialog = wait_until(lambda: _dialog_windows(app.pid, known), 60, 0.3)
    if not check(bool(dialog), f"{prefix}: the file dialog opens"):
        return False
    if shot:
        keep_shots(dialog[0], shot)
    press_keys(dialog[0], "ctrl+a")
    subprocess.run(["xdotool", "type", "--delay", "15", target], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    return True


def _confirmations(pid):
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", ""],
                            capture_output=True, text=True)
    return [w for w in result.stdout.split() if (window_size(w) or (0, 0))[0] == 340]


EXPORTS = (("Text file (.txt)", "txt"), ("JSON Lines (.jsonl)", "jsonl"), ("PDF", "pdf"), ("Word (.docx)", "docx"),
           ("Excel (.xlsx)", "xlsx"), ("CSV", "csv"))


def _export_one(app, frame, wid, title, kind, folder):
    export = _on_screen(frame, lambda n: n.name == "Export" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON, 60)
    if not check(export is not None, f"export: the export menu is on screen ({title})"):
        return
    item = _popup_item(title, lambda: _click(export))
    if not check(item is not None, f"export: the menu offers {title}"):
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        return
    known = set(main_windows(app.pid))
    _click(item)
    go_ahead_if_warned(frame, app.pid, known)
    target = os.path.join(folder, "picked." + kind)
    if not _answer_file_dialog(app, known, target, f"export {kind}", "flow6-save" if kind == "pdf" else None):
        return
    written = wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 120, 0.3)
    if check(written, f"export: {title} writes the path typed into the dialog"):
        opened, said = _opens(target, kind)
        check(opened, f"export: the {kind} file opens in its reader ({said})")
    shown = wait_until(lambda: _confirmations(app.pid), 60, 0.3)
    if check(bool(shown), f"export: the confirmation follows the {kind} file"):
        subprocess.run(["xdotool", "key", "Return"], check=True)
        check(wait_until(lambda: not _confirmations(app.pid), 60), "export: Return closes the confirmation")


def check_exports():
    env = make_home("journey-export", database=generated(3000, "home-3000.db"))
    folder = os.path.join(env["HOME"], "Exports")
    os.makedirs(folder)
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "export: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        for title, kind in EXPORTS:
            _export_one(app, frame, wid, title, kind, folder)
        _export_all(app, frame, wid, env)
    finally:
        stop(app)


def _export_all(app, frame, wid, env):
    press_keys(wid, "ctrl+shift+e")
    row = _on_screen(frame, lambda n: n.name == "Export as Word (.docx)", 60)
    if not check(row is not None, "export all: the sheet offers Word"):
        return
    keep_shots(wid, "flow6-export-all")
    known = set(main_windows(app.pid))
    _click(row)
    go_ahead_if_warned(frame, app.pid, known)
    target = os.path.join(env["HOME"], "Everything")
    if not _answer_file_dialog(app, known, target, "export all"):
        return
    confirm = _on_screen(frame, lambda n: (n.name or "").startswith("One DOCX file each, into "), 60)
    if check(confirm is not None, "export all: the sheet asks to confirm the run"):
        keep_shots(wid, "flow6-export-all-confirm")
        press_keys(wid, "Return")
    done = _button(frame, "Done", 120)
    if not check(done is not None, "export all: the run ends with its summary"):
        keep_shots(wid, "flow6-export-all-stuck")
        print("      names:", [n for n in names_under(frame, limit=30) if n][-40:], flush=True)
        return
    # The sheet's own line, not the announcement that speaks it with the headline.
    summary = _on_screen(frame, lambda n: " in \u201cEverything\u201d." in (n.name or "")
                         and n.getRole() != pyatspi.ROLE_NOTIFICATION, 60)
    check(summary is not None, f"export all: the summary names the folder ({summary and summary.name})")
    keep_shots(wid, "flow6-export-all-done")
    files = sorted(glob.glob(os.path.join(target, "**", "*.docx"), recursive=True))
    check(len(files) >= 10, f"export all: one Word file per conversation ({len(files)})")
    unreadable = [(os.path.basename(f), said) for f in files for opened, said in [_opens(f, "docx")] if not opened]
    check(not unreadable, f"export all: every file opens in python-docx ({unreadable[:3]})")
    if summary is not None:
        written = re.match(r"([\d,]+) files? in ", summary.name)
        check(written is not None and int(written.group(1).replace(",", "")) == len(files),
              f"export all: the summary counts the files ({summary.name}; {len(files)})")
    _click(done)
    check(wait_until(lambda: _button(frame, "Done", 0.3) is None, 60), "export all: Done closes the sheet")


def _unnamed_focusable(node, path=(), depth=0, found=None):
    """The controls under `node` that take focus and show, but have no name: each as its
    role and the names of the nodes above it."""
    found = [] if found is None else found
    if node is None or depth > 40:
        return found
    try:
        state = node.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            return found
        role = node.getRole()
        if (state.contains(pyatspi.STATE_FOCUSABLE) and not (node.name or "").strip()
                and role not in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW)):
            found.append(node.getRoleName() + " under " + " / ".join(p for p in path[-3:] if p))
        for i in range(min(node.childCount, 400)):
            _unnamed_focusable(node.getChildAtIndex(i), path + (node.name or "",), depth + 1, found)
    except Exception:  # a node that went away while walked
        pass
    return found


def _names_check(node, where):
    """No focusable control without a name, in one walk of the tree as a screen reader meets it
    at that moment: a control nameless for a moment is one a screen reader can land on."""
    unnamed = _unnamed_focusable(node)
    check(not unnamed, f"names: every focusable control {where} has a name ({unnamed[:12]})")


def check_names():
    actions = group_file("actions")
    env = make_home("journey-names", database=actions._flagged_copy("journey-names-flagged"),
                    settings={"page.showInspector": "true", "onboarding.intentPromptID": "tone"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "names: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        _transcript(frame)
        _on_screen(frame, lambda n: (n.name or "").startswith("Redact "), 60)
        _names_check(frame, "of the ready window with a conversation and its inspector open")
        press_keys(wid, "ctrl+f")
        _on_screen(frame, lambda n: n.name == "Find in transcript", 60)
        _names_check(frame, "with the find bar open")
        press_keys(wid, "Escape")
        _copy_by_pointer(frame)
        if _warning(frame, 60) is not None:
            _names_check(frame, "of the warning")
            press_keys(wid, "Escape")
            _warning_gone(frame)
        for opener in (lambda n: " plan, " in (n.name or ""), lambda n: n.name == "Export"):
            button = _on_screen(frame, lambda n: opener(n) and n.getRole() == pyatspi.ROLE_PUSH_BUTTON, 60)
            if button:
                _popup_item("", lambda: _click(button))
            focus_menu = _focused_menu()
            if focus_menu is not None:
                _names_check(focus_menu, f"of the menu of {button.name!r}")
            subprocess.run(["xdotool", "key", "Escape"], check=True)
        press_keys(wid, "ctrl+shift+e")
        # The sheet is walked once its format rows are on screen.
        if (_on_screen(frame, lambda n: n.name == "Export All", 60) is not None
                and _on_screen(frame, lambda n: n.name == "Export as Word (.docx)", 60) is not None):
            _names_check(frame, "of the Export All sheet")
            press_keys(wid, "Escape")
    finally:
        stop(app)


class _Focus:
    """The node that last took keyboard focus, followed through the accessibility events."""

    def __init__(self):
        self.node = None
        self.count = 0
        pyatspi.Registry.registerEventListener(self._seen, "object:state-changed:focused")

    def _seen(self, event):
        if event.detail1 == 1 and event.source is not None:
            self.node = event.source
            self.count += 1

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._seen, "object:state-changed:focused")

    def name(self):
        pump()
        try:
            return self.node.name if self.node is not None else ""
        except Exception:  # gone
            return ""

    def passes(self, test):
        pump()
        try:
            return self.node is not None and bool(test(self.node))
        except Exception:  # gone while read
            return False

    def settle(self, test):
        """Waits until the focused node passes `test` (after a key that moves the focus there)."""
        return bool(wait_until(lambda: self.passes(test), 60, 0.05))

    def reach(self, wid, test, keys="Tab", limit=80):
        """Presses `keys` until the focused node passes `test`; whether it did. Each key is
        judged only once its focus event has come, so a late event never sends the next key
        past the node; a key that moves the focus nowhere (the end of a list) ends the walk."""
        for _ in range(limit):
            if self.passes(test):
                return True
            before = self.count
            press_keys(wid, keys)
            if not wait_until(lambda: (pump(), self.count > before)[1], 60, 0.05):
                break
        return self.passes(test)


def _keys_picker(wid, focus, said):
    """Flow 3's choices made with keys alone: Tab and Shift+Tab to a control, the arrows in
    lists and menus, Space and Return to act."""
    def named(name):
        return lambda n: n.name == name

    def pick(frame, kind, value):
        if kind == "row":
            value = _row_name(frame, value)
            press_keys(wid, "ctrl+alt+f")
            if not focus.settle(lambda n: n.name == "Search names and messages"):
                said.append(f"Ctrl+Alt+F leaves the keyboard on {focus.name()!r}")
                return False
            if not focus.reach(wid, lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM or n.name == "Conversations",
                               limit=6):
                said.append(f"no list row takes focus ({focus.name()!r})")
                return False
            if not focus.reach(wid, lambda n: (n.name or "").startswith(value + ", "), "Down", 60):
                said.append(f"Down never reaches {value} ({focus.name()!r})")
                return False
            press_keys(wid, "Return")
            opened = bool(wait_until(lambda: (ready_frame(5) or frame).name.startswith(value), 60, 0.25))
            if not opened:
                said.append(f"Return on {focus.name()!r} leaves the window on {(ready_frame(5) or frame).name!r}")
            return opened
        if kind in ("ai", "range"):
            if not focus.reach(wid, named(value)):
                said.append(f"Tab never reaches {value} ({focus.name()!r})")
                return False
            press_keys(wid, "space")
            return True
        if kind == "plan":
            if not focus.reach(wid, lambda n: " plan, " in (n.name or "")):
                said.append(f"Tab never reaches the plan ({focus.name()!r})")
                return False
            press_keys(wid, "space")
            # The menu opens as Space is let go, before the first Down is read.
            if not focus.reach(wid, named(value), "Down", 8):
                said.append(f"Down never reaches {value} in the plan menu ({focus.name()!r})")
                subprocess.run(["xdotool", "key", "Escape"], check=False)
                return False
            subprocess.run(["xdotool", "key", "Return"], check=True)
            return True
        # The folded timeline unfolds by its own button first.
        if not focus.reach(wid, named("Conversation timeline")):
            said.append(f"Tab never reaches the timeline ({focus.name()!r})")
            return False
        press_keys(wid, "space")
        if not focus.reach(wid, named("Trim to Fit")):
            said.append(f"Tab never reaches Trim to Fit ({focus.name()!r})")
            return False
        press_keys(wid, "space")
        return True
    return pick


def _keys_answer(wid, focus):
    def answer(frame, which):
        if which == "review":
            press_keys(wid, "Return")
        elif which == "backdrop":
            press_keys(wid, "Escape")
        elif focus.reach(wid, lambda n: n.name == "Redact all", limit=8):
            press_keys(wid, "space")
    return answer


def check_keys_fit():
    env, name = _long_home("journey-keys-fit", settings={"scope.targetID": "claude"})
    app = start(env)
    focus = _Focus()
    said = []
    try:
        frame = ready_frame()
        if not check(frame is not None, "keys fit: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        _fit_flow(env, app, frame, name, wid, _keys_picker(wid, focus, said), "keys-flow3")
        check(not said, f"keys fit: every step reachable by keys ({said})")
    finally:
        focus.close()
        stop(app)


def check_keys_copy():
    actions = group_file("actions")
    env = make_home("journey-keys-copy", database=actions._flagged_copy("journey-keys-copy-flagged"),
                    settings={"onboarding.intentPromptID": "tone"})
    app = start(env)
    focus = _Focus()
    try:
        frame = ready_frame()
        if not check(frame is not None, "keys copy: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        _hero(frame)
        _copy_answers(env, frame, wid, lambda f: press_keys(wid, "ctrl+shift+c"), _keys_answer(wid, focus),
                      "keys-flow4")
    finally:
        focus.close()
        stop(app)


GROUPS = {"journey-fit": check_fit, "journey-copy": check_copy, "journey-redact": check_redactions, "journey-export": check_exports, "journey-names": check_names,
          "journey-keys-fit": check_keys_fit, "journey-keys-copy": check_keys_copy}
