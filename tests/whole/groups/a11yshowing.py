"""What a screen reader that remembers what it read (as Orca does: libatspi keeps the states it
has read and changes them only on the application's state changes) holds of controls the
application hides or shows: "Redact All" once everything is redacted, the fit sentence's
"Trim to fit." and "Learn more" once the copy fits, and the controls of a Settings tab left or
come back to. Each is read first through the remembering client, then changed, and the client
must come to hold what a fresh question to the application answers."""

from steps import *  # noqa: F401,F403  (the shared steps)

import caching_reader


def _fresh(frame, name):
    """Whether a node named `name` is showing, asked afresh (this process keeps nothing)."""
    return any(is_showing(n) for n in nodes_named(frame, (name,), limit=30))


def _remembered(reader, name):
    """The remembering client's states of the nodes named `name`: (showing, visible) of any, or
    "gone" once one of them has gone (a node the application dropped is no node held hidden)."""
    held = reader.read().get(name, [])
    if not held or any(s is None for s in held):
        return "gone"
    return any(s["showing"] for s in held), any(s["visible"] for s in held)


def _agree(reader, frame, prefix, expected):
    """Waits until the application itself answers `expected` (name → showing) for each name, and
    then until the remembering client holds the same, showing and visible alike."""
    for name, showing in expected.items():
        told = wait_until(lambda: _fresh(frame, name) == showing, 60, 0.25)
        if not check(told, f"{prefix}: \"{name}\" is {'showing' if showing else 'gone'} when asked afresh"):
            continue
        held = wait_until(lambda: _remembered(reader, name) == (showing, showing), 60, 0.25)
        check(held, f"{prefix}: a screen reader that remembers holds \"{name}\" as "
                    f"{'showing and visible' if showing else 'neither showing nor visible'} "
                    f"(it holds showing, visible = {_remembered(reader, name)})")


def _hold(reader, frame, prefix, expected):
    """Reads the named nodes through the remembering client while they are as `expected`."""
    for name, showing in expected.items():
        check(wait_until(lambda: _fresh(frame, name) == showing, 60, 0.25),
              f"{prefix}: \"{name}\" is {'showing' if showing else 'not showing'} before the change")
    held = reader.hold(list(expected))
    missing = [name for name in expected if not held.get(name)]
    return check(not missing, f"{prefix}: the remembering client finds {list(expected)} ({missing} missing)")


def check_redact_all_goes():
    """The found line's "Redact All" (the inspector closed) goes once everything is redacted."""
    env = redaction_home("a11y-showing-redact")
    # That home opens with the inspector; closed, the found line offers Redact All.
    conf = os.path.join(env["XDG_CONFIG_HOME"], "org.ostrel.Ostrel", "Ostrel.conf")
    with open(conf, encoding="utf-8") as settings:
        text = settings.read()
    with open(conf, "w", encoding="utf-8") as settings:
        settings.write(text.replace("page.showInspector=true", "page.showInspector=false"))
    reader = caching_reader.start()
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "a11y showing redact: the ready page"):
            return
        if not _hold(reader, frame, "a11y showing redact", {"Redact All": True}):
            return
        button = named_control(frame, "Redact All")
        if not check(button is not None and press_action(button), "a11y showing redact: \"Redact All\" is pressed"):
            return
        _agree(reader, frame, "a11y showing redact", {"Redact All": False})
    finally:
        stop(app)
        reader.stop()


def check_fit_links_go():
    """The fit sentence's suggestion ("Trim to fit." or a range that fits) and its "Learn more" go
    once the copy is trimmed to fit."""
    env, index = long_home("a11y-showing-fit", settings={"scope.targetID": "chatgpt", "scope.planName": "Free"})
    reader = caching_reader.start()
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None, "a11y showing fit: the ready page"):
            return
        wid = wait_until(lambda: main_windows(app.pid), 60)[0]
        if not check(open_row(frame, index), "a11y showing fit: the long conversation opens"):
            return
        frame = ready_frame()
        if not check(fit_reads(frame, "Too long to paste into ChatGPT.", 60),
                     "a11y showing fit: the long conversation is too long to paste"):
            return
        # The suggestion beside the sentence: "Trim to fit.", or the range that fits.
        fit = find_matching(frame, lambda n: n.name == "Fit" and is_showing(n), limit=24)
        offered = find_matching(fit, lambda n: is_showing(n) and n.getRole() != pyatspi.ROLE_LABEL
                                and (n.name == "Trim to fit." or (n.name or "").endswith(" fits.")))
        if not check(offered is not None, "a11y showing fit: the fit sentence offers a way to fit"):
            return
        links = {offered.name: True, "Learn more, Too long to paste": True}
        if not _hold(reader, frame, "a11y showing fit", links):
            return
        press_keys(wid, "ctrl+alt+shift+t")
        _agree(reader, frame, "a11y showing fit", {name: False for name in links})
    finally:
        stop(app)
        reader.stop()


def check_settings_tabs():
    """Settings: the controls of the tab left go, and those of the tab come back to return."""
    env = make_home("a11y-showing-tabs", database=generated(3000, "home-3000.db"))
    reader = caching_reader.start()
    app = start(env)
    try:
        if not check(ready_frame() is not None, "a11y showing tabs: the ready page"):
            return
        press_keys(wait_until(lambda: main_windows(app.pid), 60)[0], "ctrl+comma")
        frame = wait_until(settings_window, 60, 0.25)
        if not check(frame is not None, "a11y showing tabs: Settings opens"):
            return
        general, sensitive = "Play a soft sound when you copy", "Passwords"
        if not _hold(reader, frame, "a11y showing tabs", {general: True, sensitive: False}):
            return
        for tab, expected in (("Sensitive Data", {general: False, sensitive: True}),
                              ("General", {general: True, sensitive: False})):
            node = find_node(frame, pyatspi.ROLE_PAGE_TAB, tab)
            if not check(node is not None and press_action(node), f"a11y showing tabs: the {tab} tab is pressed"):
                return
            _agree(reader, frame, f"a11y showing tabs ({tab})", expected)
    finally:
        stop(app)
        reader.stop()


GROUPS = {"a11yshowing": lambda: (check_redact_all_goes(), check_fit_links_go(), check_settings_tabs())}
