"""What a screen reader reads of values, headings, links and states in the running
application: the timeline's spoken summary and its change, the setup pages' headings, links
and chosen card, the in-page help links, typing into the Help menu's search field, and the
prompt kind saved however its radio button is checked."""

from steps import *  # noqa: F401,F403  (the shared steps)

import re


class _Heard:
    """AT-SPI events of `kinds` whose source passes `test`, kept while listening."""

    def __init__(self, kinds, test=lambda source: True):
        self.kinds, self.test, self.events, self.sources = kinds, test, [], []

    def _on_event(self, event):
        try:
            if event.source is not None and self.test(event.source):
                self.events.append((event.type, event.source.description, event.source.name))
                self.sources.append(event.source)
        except Exception:  # gone while read
            pass

    def __enter__(self):
        pyatspi.Registry.registerEventListener(self._on_event, *self.kinds)
        return self

    def __exit__(self, *_):
        pyatspi.Registry.deregisterEventListener(self._on_event, *self.kinds)

    def wait(self, test, timeout):
        def probe():
            pump()
            return next((e for e in self.events if test(e)), None)
        return wait_until(probe, timeout, 0.05)


SUMMARY = re.compile(r"(?P<range>.+)\. (?P<count>[\d,]+) messages\. (?P<fit>Fits|Too long for) ChatGPT\.")


def check_timeline_summary():
    """The "Conversation timeline" button's description carries the spoken summary (the
    title range, the message count and the fit verdict), and trimming the range to fit
    announces the new one as a change of the description."""
    env, index = long_home("a11y-timeline", settings={"scope.targetID": "chatgpt", "scope.planName": "Free"})
    with running(env, "a11y timeline") as (app, frame, wid):
        if frame is None:
            return
        if not check(open_row(frame, index), "a11y timeline: the long conversation opens"):
            return
        frame = ready_frame()
        fit_reads(frame, "Too long to paste into ChatGPT.", 60)

        def chart():
            return on_screen(frame, lambda n: n.name == "Conversation timeline", 60)

        def summary_of(node):
            node.clearCache()
            return SUMMARY.match(node.description or "")

        node = chart()
        if not check(node is not None, "a11y timeline: the Conversation timeline button is on screen"):
            return
        said = wait_until(lambda: summary_of(node), 60, 0.25)
        check(bool(said) and said["fit"] == "Too long for",
              f"a11y timeline: its description speaks the range, the count and \"Too long for ChatGPT.\" "
              f"({node.description!r})")
        with _Heard(("object:property-change:accessible-description",),
                    lambda source: source.name == "Conversation timeline") as heard:
            press_keys(wid, "ctrl+alt+shift+t")
            told = heard.wait(lambda e: SUMMARY.match(e[1] or "") and SUMMARY.match(e[1])["fit"] == "Fits", 60)
        check(told is not None, f"a11y timeline: trimming to fit announces the new summary as a description change "
                                f"({heard.events[-3:]})")
        node = chart()
        said = node is not None and wait_until(lambda: summary_of(node), 60, 0.25)
        check(bool(said) and said["fit"] == "Fits" and said["count"] != "0",
              f"a11y timeline: the description then says it fits ({node.description if node else None!r})")


def _kinds(env):
    """The kinds of the saved prompts in MyPrompts.json, in their order."""
    stored = saved_prompts(env)
    rows = stored if isinstance(stored, list) else (stored or {}).get("prompts", [])
    return [row.get("kind") for row in rows if isinstance(row, dict)]


def check_prompt_kind():
    """Settings ▸ Prompts: the prompt kind's radio buttons checked through their accessible
    action, as a screen reader does, are saved just as a click is."""
    env = make_home("a11y-prompt-kind", database=generated(3000, "home-3000.db"))
    app = start(env)
    try:
        main_frame = ready_frame()
        if not check(main_frame is not None, "a11y kind: the ready page"):
            return
        press_keys(wait_until(lambda: main_windows(app.pid), 60)[0], "ctrl+comma")
        frame = wait_until(settings_window, 60, 0.25)
        if not check(frame is not None and open_tab(frame, "Prompts"), "a11y kind: Settings ▸ Prompts"):
            return
        new_prompt = showing_node(frame, "New Prompt", 60)
        if not check(new_prompt is not None and press_action(new_prompt), "a11y kind: \"New Prompt\" is pressed"):
            return
        field = prompt_field(frame)
        if not check(field is not None, "a11y kind: the new prompt's field is on screen"):
            return
        field.queryEditableText().setTextContents("Which facts did we agree on?")
        wait_until(lambda: _kinds(env), 60)
        for label, kind in (("Specific facts", "needle"), ("The whole conversation", "holistic")):
            radio = wait_until(lambda: find_matching(frame, lambda n: n.name == label and is_showing(n)
                                                     and n.getRole() == pyatspi.ROLE_RADIO_BUTTON, limit=20), 60)
            if not check(radio is not None and press_action(radio), f"a11y kind: \"{label}\" has an action"):
                return
            checked = wait_until(lambda: radio.getState().contains(pyatspi.STATE_CHECKED), 60)
            saved = wait_until(lambda: _kinds(env) == [kind], 60)
            check(bool(checked) and bool(saved),
                  f"a11y kind: \"{label}\" checked by its action is saved as {kind} "
                  f"(checked {bool(checked)}, saved {_kinds(env)})")
    finally:
        stop(app)


def _showing_heading(frame):
    """The setup page's title as a screen reader meets it: a heading on screen."""
    return find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_HEADING and is_showing(n) and bool(n.name),
                         limit=24)


ASK_CARD = "Read the tone, Who leads, and the mood"
DOCUMENTS = ("Terms of Use", "Privacy Policy", "Acceptable Use Policy")


def check_setup_roles():
    """A first run: each setup page's title is a heading, the chosen ask card is checked, and
    the terms' three documents are links."""
    env = make_home("a11y-setup", first_run=True)
    app = start(env)
    try:
        frame = wait_until(lambda: next(iter(frames(ostrel_app())), None), 60)
        if not check(frame is not None and showing_node(frame, "Get Started") is not None,
                     "a11y setup: the first run shows \"Get Started\""):
            return
        for page, opener in (("welcome", None), ("ask", "Get Started")):
            if opener:
                press_named(frame, opener)
            heading = wait_until(lambda: _showing_heading(frame), 60, 0.25)
            check(heading is not None, f"a11y setup: the {page} page's title is a heading "
                                       f"({heading.name if heading else None!r})")
        card = showing_node(frame, ASK_CARD)
        if check(card is not None and press_action(card), "a11y setup: the tone card can be pressed"):
            # The cards are radio buttons of the step's group, the chosen one checked.
            chosen = wait_until(lambda: card.getState().contains(pyatspi.STATE_CHECKED), 60)
            others = [n for n in find_all(frame, lambda n: n.getRole() == pyatspi.ROLE_RADIO_BUTTON and is_showing(n)
                                          and n.getState().contains(pyatspi.STATE_CHECKED))]
            check(bool(chosen) and [n.name for n in others] == [ASK_CARD],
                  f"a11y setup: the chosen card is checked, alone "
                  f"({[n.name for n in others]}, description {card.description!r})")
            press_action(card)
            check(wait_until(lambda: not card.getState().contains(pyatspi.STATE_CHECKED), 60),
                  "a11y setup: pressed again, it is no longer checked")
        press_named(frame, "Continue")
        if not check(showing_node(frame, "Agree and Continue") is not None, "a11y setup: the terms page"):
            return
        heading = wait_until(lambda: _showing_heading(frame), 60, 0.25)
        check(heading is not None, f"a11y setup: the terms page's title is a heading ({heading.name if heading else None!r})")
        def all_links():
            found = [n for n in find_all(frame, lambda n: n.getRole() == pyatspi.ROLE_LINK and is_showing(n))]
            return found if sorted(n.name for n in found) == sorted(DOCUMENTS) else None
        links = wait_until(all_links, 60, 0.25) or [n for n in find_all(frame, lambda n: n.getRole() == pyatspi.ROLE_LINK
                                                                          and is_showing(n))]
        check(sorted(n.name for n in links) == sorted(DOCUMENTS),
              f"a11y setup: the terms' documents are links ({[n.name for n in links]})")
    finally:
        stop(app)


def find_all(node, test, depth=0, limit=24):
    """Every node under `node` that passes `test`."""
    found = []
    if node is None or depth > limit:
        return found
    try:
        if test(node):
            found.append(node)
        for i in range(node.childCount):
            found += find_all(node.getChildAtIndex(i), test, depth + 1, limit)
    except Exception:  # a node that went away while it was walked
        pass
    return found


HELP_TIP = "Open this topic in Ostrel Help"


def _help_link(frame, name, prefix):
    """The help link spoken as `name`, on screen, with its tooltip (AT-SPI's description)."""
    link = wait_until(lambda: find_matching(frame, lambda n: n.name == name and is_showing(n), limit=24), 60, 0.25)
    near = [n for n in names_under(frame) if n.startswith(name.split(",")[0])][:4] if link is None else []
    check(link is not None and link.description == HELP_TIP,
          f"{prefix}: \"{name}\" is on screen with the tooltip \"{HELP_TIP}\" "
          f"({link.description if link else None!r}; similar names {near})")
    return link


def check_help_links():
    """The in-page help links say their topic's title after their own text and open it: the
    access page's "Learn more", the fit sentence's "Learn more" and the review list's "How
    redaction works"."""
    _, app = start_without_access("a11y-help-links-access")
    try:
        frame = access_page("a11y help links: ")
        if frame is not None:
            link = _help_link(frame, "Learn more, Allow access to chat.db", "a11y help links")
            if link is not None and press_action(link):
                window = help_frame()
                check(window is not None and showing_node(window, "Allow access to chat.db", 60) is not None,
                      "a11y help links: the access page's link opens its article")
    finally:
        stop(app)

    env, index = long_home("a11y-help-links", flagged=True, settings={
        "scope.targetID": "chatgpt", "scope.planName": "Free", "page.showInspector": "true"})
    app = start(env)
    try:
        frame = ready_frame()
        if not check(frame is not None and open_row(frame, index), "a11y help links: the long conversation"):
            return
        frame = ready_frame()
        fit_reads(frame, "Too long to paste into ChatGPT.", 60)
        link = _help_link(frame, "Learn more, Too long to paste", "a11y help links")
        if link is not None and press_action(link):
            window = help_frame()
            check(window is not None and showing_node(window, "Too long to paste", 60) is not None,
                  "a11y help links: the fit sentence's link opens its article")
        _help_link(frame, "How redaction works, Redact sensitive details", "a11y help links")
    finally:
        stop(app)


def check_help_menu_typing():
    """The Help menu opened from the keyboard (Alt+H): typed letters go into its search field,
    which lists the matching articles in the menu. (An open menu's field is not in the tree;
    what it found is.)"""
    env = make_home("a11y-help-search", database=generated(3000, "home-3000.db"))
    with running(env, "a11y help search") as (app, frame, wid):
        if frame is None:
            return
        _, menu = help_menu(frame)
        if not check(menu is not None, "a11y help search: the menu bar has the Help menu"):
            return
        press_keys(wid, "alt+h")
        # The tree keeps what events told it of the menu: ask afresh each time.
        if not check(wait_until(lambda: menu.clearCache() or is_showing(menu), 60, 0.1),
                     "a11y help search: Alt+H opens the Help menu"):
            return
        # What is typed while the menu is up goes to its search field, once that is on screen
        # (the field stands in the menu as its first item, "Search").
        field = wait_until(lambda: menu.clearCache() or find_matching(
            menu, lambda n: n.name == "Search" and n.getRole() == pyatspi.ROLE_MENU_ITEM and is_showing(n), limit=4),
            60, 0.1)
        if not check(field is not None, "a11y help search: the Help menu shows its search field"):
            return
        subprocess.run(["xdotool", "type", "--delay", "60", "copy"], check=True)

        def listed(name):
            return wait_until(lambda: menu.clearCache() or find_matching(menu, lambda n: n.name == name and is_showing(n)
                                                    and n.getRole() == pyatspi.ROLE_MENU_ITEM, limit=4), 60, 0.25)
        check(listed("Quick Copy from any app") is not None and listed("Show All Help Topics") is not None,
              f"a11y help search: typing \"copy\" searches: the menu lists \"Quick Copy from any app\" "
              f"({[menu.getChildAtIndex(i).name for i in range(min(menu.childCount, 9))]})")
        subprocess.run(["xdotool", "key", "Escape"], check=True)


GROUPS = {"a11ytimeline": check_timeline_summary, "a11ykind": check_prompt_kind, "a11ysetup": check_setup_roles,
          "a11yhelplinks": check_help_links, "a11yhelpsearch": check_help_menu_typing}
