"""A user's journeys through the ready window: a conversation picked and fitted to an AI, copied
through the warning, redacted across a restart, exported in every format and all at once; the
fitting and the copy once more with the keyboard alone; and a name on every control that takes
focus."""

from steps import *  # noqa: F401,F403  (the shared steps)

import csv as _csv
import json as _json


def _pick_segment(frame, name):
    """Clicks the segment or tab titled `name` (How much, Which AI)."""
    node = on_screen(frame, lambda n: n.name == name and n.getRole() != pyatspi.ROLE_LABEL, 60, 30)
    if node is None:
        return False
    click(node)
    return True


def _choose_plan(frame, plan):
    """Opens the plan menu beside the fit sentence and picks `plan` from it with the pointer."""
    button = on_screen(frame, lambda n: " plan, " in (n.name or "") and n.getRole() != pyatspi.ROLE_LABEL, 60)
    if button is None:
        return False
    item = popup_item(plan, lambda: click(button))
    if item is None:
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        return False
    click(item)
    return True


def _fit_flow(env, app, frame, index, wid, pick, prefix):
    """Flow 3 with `pick(frame, kind, value)` choosing a conversation, an AI, a plan, a range
    or Trim to Fit (the pointer's or the keyboard's way)."""
    name = list_row_name(frame, index)
    if not check(name is not None and pick(frame, "row", index), f"{prefix}: picking {name} opens it"):
        return
    frame = ready_frame()
    check(fit_reads(frame, "Fits in one Claude message.", 60),
          f"{prefix}: the whole of it fits a Claude message ({fit_sentence(frame)!r})")
    pick(frame, "ai", "ChatGPT")
    check(wait_until(lambda: conf_value(env, "scope.targetID") == "chatgpt", 60), f"{prefix}: ChatGPT is kept")
    check(fit_reads(frame, "Too long to paste into ChatGPT."),
          f"{prefix}: too long for ChatGPT's free plan ({fit_sentence(frame)!r})")
    keep_shots(wid, prefix + "-too-long")
    pick(frame, "plan", "Pro (thinking)")
    check(wait_until(lambda: conf_value(env, "scope.planName") == "Pro (thinking)", 60),
          f"{prefix}: the plan is kept ({conf_value(env, 'scope.planName')})")
    check(fit_reads(frame, "Fits in one ChatGPT message."),
          f"{prefix}: a larger plan fits it ({fit_sentence(frame)!r})")
    pick(frame, "plan", "Free")
    check(fit_reads(frame, "Too long to paste into ChatGPT."), f"{prefix}: back on Free it is too long again")
    pick(frame, "range", "Last month")
    check(wait_until(lambda: conf_value(env, "restore.preset") == "30d", 60), f"{prefix}: Last month is kept")
    check(fit_reads(frame, "Fits in one ChatGPT message."),
          f"{prefix}: its last month fits ({fit_sentence(frame)!r})")
    keep_shots(wid, prefix + "-fit")
    pick(frame, "range", "Everything")
    check(fit_reads(frame, "Too long to paste into ChatGPT."), f"{prefix}: everything is too long again")
    if not check(pick(frame, "trim", None), f"{prefix}: the timeline offers Trim to Fit"):
        return
    check(fit_reads(frame, "Fits in one ChatGPT message."),
          f"{prefix}: after Trim to Fit it fits ({fit_sentence(frame)!r})")
    keep_shots(wid, prefix + "-trimmed")


def _pick_by_pointer(frame, kind, value):
    if kind == "row":
        return open_row(frame, value)
    if kind in ("ai", "range"):
        return _pick_segment(frame, value)
    if kind == "plan":
        return _choose_plan(frame, value)
    # The timeline comes with the page; folded, it shows no Trim to Fit: unfold it first.
    timeline = on_screen(frame, lambda n: n.name == "Conversation timeline")
    trim = named_control(frame, "Trim to Fit", 1)
    if trim is None and timeline is not None:
        click(timeline)
        trim = named_control(frame, "Trim to Fit")
    if trim is None:
        return False
    click(trim)
    return True


def check_fit():
    env, name = long_home("journey-fit", settings={"scope.targetID": "claude"})
    with running(env, "fit") as (app, frame, wid):
        if frame is None:
            return
        _fit_flow(env, app, frame, name, wid, _pick_by_pointer, "flow3")


def _copy_answers(env, frame, wid, press_copy, answer, prefix):
    """Flow 4: each of the warning's answers and what the clipboard then holds. `press_copy`
    asks for a copy; `answer(frame, which)` answers the warning with "review", "backdrop",
    "redactAll" (the pointer's or the keyboard's way)."""
    prompt = "Analyze the tone and dynamic of the conversation above."
    set_clipboard("before the copy")
    for which, what in (("review", "Review opens the inspector"), ("backdrop", "a click beside the card (by keys: Escape) cancels"),
                        ("redactAll", "Redact all redacts every flagged item")):
        press_copy(frame)
        go_ahead = warning_go_ahead(frame, 60)
        if not check(go_ahead is not None, f"{prefix}: a copy with flagged items left warns ({which})"):
            return
        if which == "review":
            heading = on_screen(frame, lambda n: (n.name or "").startswith("We found "), 60)
            check(heading is not None and go_ahead.name.startswith("Copy anyway ("),
                  f"{prefix}: the warning names the copy ({go_ahead.name}; {heading and heading.name})")
            keep_shots(wid, prefix + "-warning")
        answer(frame, which)
        check(warning_gone(frame), f"{prefix}: {what}, and the warning closes")
        check(clipboard() == "before the copy", f"{prefix}: after {which} the clipboard is untouched ({clipboard()[:40]!r})")
        if which == "review":
            check(wait_until(lambda: conf_value(env, "page.showInspector") == "true", 60), f"{prefix}: the inspector opens")
    press_copy(frame)
    # A copy held by the warning never reaches the clipboard: the copy made is the proof.
    copied = wait_until(lambda: (lambda text: text if text != "before the copy" else None)(clipboard()), 60, 0.2) or ""
    check(bool(copied) and warning_go_ahead(frame, 0.3) is None, f"{prefix}: with everything redacted the copy no longer warns")
    check(len(copied) > 200, f"{prefix}: the clipboard holds the transcript ({len(copied)} characters)")
    check(prompt in copied, f"{prefix}: and the prompt ({copied[-200:]!r})")
    check("4111 1111 1111 1111" not in copied and "Tr0ub4dor&3xyz" not in copied,
          f"{prefix}: and none of the redacted items")
    targets = clipboard("TARGETS").split()
    check("org.nspasteboard.TransientType" in targets and "x-kde-passwordManagerHint" in targets,
          f"{prefix}: the copy is marked transient and secret ({targets})")
    check(clipboard("x-kde-passwordManagerHint") == "secret", f"{prefix}: the password-manager hint reads secret")
    keep_shots(wid, prefix + "-copied")


def _answer_by_pointer(frame, which):
    card = warning_card(frame)
    if which in ("review", "redactAll"):
        click(find_matching(card, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                             and n.name == {"review": "Review", "redactAll": "Redact all"}[which]))
    else:
        extents = card.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # Beside the card, on the dimmed page.
        click_at(extents.x - 60, extents.y + 40)


def _copy_by_pointer(frame):
    hero = hero_button(frame)
    if hero is not None:
        click(hero)


def check_copy():
    env = make_home("journey-copy", database=flagged_copy("journey-copy-flagged"),
                    settings={"onboarding.intentPromptID": "tone"})
    with running(env, "copy") as (app, frame, wid):
        if frame is None:
            return
        _copy_answers(env, frame, wid, _copy_by_pointer, _answer_by_pointer, "flow4")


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
    env = redaction_home("journey-redact")
    conf = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")
    with running(env, "redact") as (app, frame, wid):
        if frame is None:
            return
        redact = on_screen(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                            and (n.name or "").startswith("Redact password"), 60)
        if not check(redact is not None, "redact: the inspector offers Redact for the password"):
            return
        click(redact)
        check(on_screen(frame, lambda n: n.name == "Unredact", 60) is not None, "redact: the row now offers Unredact")
        check(wait_until(lambda: "Blue42skyline" not in transcript_text(frame), 60),
              "redact: the reading view no longer shows the password")
        keep_shots(wid, "flow5-inspector")

        view = transcript(frame)
        shown = transcript_text(frame)
        at = shown.find("Larkspur")
        if not check(at >= 0, "redact: the reading view shows the street"):
            return
        view.queryText().setSelection(0, at, at + len("Larkspur"))
        press_keys(wid, "ctrl+BackSpace")
        check(wait_until(lambda: "Larkspur" not in transcript_text(frame), 60),
              "redact: Redact Selection takes the street out of the reading view")
        keep_shots(wid, "flow5-selection")
        press_keys(wid, "ctrl+q")
        try:
            status = app.wait(30)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, f"redact: Ctrl+Q quits ({status})")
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
        check(transcript(frame) is not None and wait_until(lambda: "Larkspur" not in transcript_text(frame)
                                                            and "Blue42skyline" not in transcript_text(frame)
                                                            and len(transcript_text(frame)) > 100, 30),
              "redact: both redactions are still there after a restart")
        check(on_screen(frame, lambda n: n.name == "Unredact", 60) is not None,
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


EXPORTS = (("Text file (.txt)", "txt"), ("JSON Lines (.jsonl)", "jsonl"), ("PDF", "pdf"), ("Word (.docx)", "docx"),
           ("Excel (.xlsx)", "xlsx"), ("CSV", "csv"))


def _export_one(app, frame, wid, title, kind, folder):
    export = on_screen(frame, lambda n: n.name == "Export" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON, 60)
    if not check(export is not None, f"export: the export menu is on screen ({title})"):
        return
    item = popup_item(title, lambda: click(export))
    if not check(item is not None, f"export: the menu offers {title}"):
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        return
    known = set(main_windows(app.pid))
    click(item)
    go_ahead_if_warned(frame, app.pid, known)
    target = os.path.join(folder, "picked." + kind)
    if not answer_file_panel(app, known, target, f"export {kind}", "flow6-save" if kind == "pdf" else None):
        return
    written = wait_until(lambda: os.path.exists(target) and os.path.getsize(target) > 0, 120, 0.3)
    if check(written, f"export: {title} writes the path typed into the dialog"):
        opened, said = _opens(target, kind)
        check(opened, f"export: the {kind} file opens in its reader ({said})")
    shown = wait_until(lambda: saved_confirmations(app.pid), 60, 0.3)
    if check(bool(shown), f"export: the confirmation follows the {kind} file"):
        subprocess.run(["xdotool", "key", "Return"], check=True)
        check(wait_until(lambda: not saved_confirmations(app.pid), 60), "export: Return closes the confirmation")


def check_exports():
    env = make_home("journey-export", database=generated(3000, "home-3000.db"))
    folder = os.path.join(env["HOME"], "Exports")
    os.makedirs(folder)
    with running(env, "export") as (app, frame, wid):
        if frame is None:
            return
        for title, kind in EXPORTS:
            _export_one(app, frame, wid, title, kind, folder)
        _export_all(app, frame, wid, env)


def _export_all(app, frame, wid, env):
    press_keys(wid, "ctrl+shift+e")
    row = on_screen(frame, lambda n: n.name == "Export as Word (.docx)", 60)
    if not check(row is not None, "export all: the sheet offers Word"):
        return
    keep_shots(wid, "flow6-export-all")
    known = set(main_windows(app.pid))
    click(row)
    go_ahead_if_warned(frame, app.pid, known)
    target = os.path.join(env["HOME"], "Everything")
    if not answer_file_panel(app, known, target, "export all"):
        return
    confirm = on_screen(frame, lambda n: (n.name or "").startswith("One DOCX file each, into "), 60)
    if check(confirm is not None, "export all: the sheet asks to confirm the run"):
        keep_shots(wid, "flow6-export-all-confirm")
        press_keys(wid, "Return")
    done = named_control(frame, "Done", 120)
    if not check(done is not None, "export all: the run ends with its summary"):
        keep_shots(wid, "flow6-export-all-stuck")
        print("      names:", [n for n in names_under(frame, limit=30) if n][-40:], flush=True)
        return
    # The sheet's own line, not the announcement that speaks it with the headline.
    summary = on_screen(frame, lambda n: " in \u201cEverything\u201d." in (n.name or "")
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
    click(done)
    check(wait_until(lambda: named_control(frame, "Done", 0.3) is None, 60), "export all: Done closes the sheet")


def _names_check(node, where):
    """No focusable control without a name, in one walk of the tree as a screen reader meets it
    at that moment: a control nameless for a moment is one a screen reader can land on."""
    unnamed = unnamed_focusable(node)
    check(not unnamed, f"names: every focusable control {where} has a name ({unnamed[:12]})")


def check_names():
    env = make_home("journey-names", database=flagged_copy("journey-names-flagged"),
                    settings={"page.showInspector": "true", "onboarding.intentPromptID": "tone"})
    with running(env, "names") as (app, frame, wid):
        if frame is None:
            return
        transcript(frame)
        on_screen(frame, lambda n: (n.name or "").startswith("Redact "), 60)
        _names_check(frame, "of the ready window with a conversation and its inspector open")
        press_keys(wid, "ctrl+f")
        on_screen(frame, lambda n: n.name == "Find in transcript", 60)
        _names_check(frame, "with the find bar open")
        press_keys(wid, "Escape")
        _copy_by_pointer(frame)
        if warning_go_ahead(frame, 60) is not None:
            _names_check(frame, "of the warning")
            press_keys(wid, "Escape")
            warning_gone(frame)
        for opener in (lambda n: " plan, " in (n.name or ""), lambda n: n.name == "Export"):
            button = on_screen(frame, lambda n: opener(n) and n.getRole() == pyatspi.ROLE_PUSH_BUTTON, 60)
            if button:
                popup_item("", lambda: click(button))
            focus_menu = last_popup_menu()
            if focus_menu is not None:
                _names_check(focus_menu, f"of the menu of {button.name!r}")
            subprocess.run(["xdotool", "key", "Escape"], check=True)
        press_keys(wid, "ctrl+shift+e")
        # The sheet is walked once its format rows are on screen.
        if (on_screen(frame, lambda n: n.name == "Export All", 60) is not None
                and on_screen(frame, lambda n: n.name == "Export as Word (.docx)", 60) is not None):
            _names_check(frame, "of the Export All sheet")
            press_keys(wid, "Escape")


def _keys_picker(wid, focus, said):
    """Flow 3's choices made with keys alone: Tab and Shift+Tab to a control, the arrows in
    lists and menus, Space and Return to act."""
    def named(name):
        return lambda n: n.name == name

    def pick(frame, kind, value):
        if kind == "row":
            value = list_row_name(frame, value)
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
    env, name = long_home("journey-keys-fit", settings={"scope.targetID": "claude"})
    app = start(env)
    focus = FocusEvents()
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
    env = make_home("journey-keys-copy", database=flagged_copy("journey-keys-copy-flagged"),
                    settings={"onboarding.intentPromptID": "tone"})
    app = start(env)
    focus = FocusEvents()
    try:
        frame = ready_frame()
        if not check(frame is not None, "keys copy: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        hero_button(frame)
        _copy_answers(env, frame, wid, lambda f: press_keys(wid, "ctrl+shift+c"), _keys_answer(wid, focus),
                      "keys-flow4")
    finally:
        focus.close()
        stop(app)


GROUPS = {"journey-fit": check_fit, "journey-copy": check_copy, "journey-redact": check_redactions, "journey-export": check_exports, "journey-names": check_names,
          "journey-keys-fit": check_keys_fit, "journey-keys-copy": check_keys_copy}
