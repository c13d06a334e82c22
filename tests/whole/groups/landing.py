"""A copy's landing in the running application: pressing the hero with a conversation open
lifts the page's text off its card and a copper drop falls onto the button (not the plain
wash that stands in when the page could not be found), in light and in dark, and the window
is back at rest afterwards. The looks with the most copper are kept as shots/landing-*.png.
The hero's Copied face is looked at too: the button turns to the success colour with a check
mark in place of its copy glyph, kept as shots/landing-hero-<scheme>-rest.png and -copied.png."""

from steps import *  # noqa: F401,F403  (the shared steps)

import os
import subprocess
import time


_gdk_display = None


def _resting_pictures(wid, timeout=60):
    """A slow picture of the window and a quick one taken while the window did not change: the
    slow picture is the same just before and just after the quick one. (None, None) if the window
    never rests that long within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        before = settled_picture(wid, timeout=max(1.0, deadline - time.monotonic()))
        quick = _quick_picture(wid)
        after = window_picture(wid)
        if before is None or after is None:
            return None, None
        if before == after:
            return before, quick
    return None, None


def _quick_picture(wid):
    """The window's pixels now, as `window_picture` gives them, read in this process through
    GDK: a picture in milliseconds, where a program started for each takes a good part of a
    second on a busy machine and misses the short moments of a landing. None once the window
    has gone. Never the slow way instead: the landing's looks need the quick one, and the check
    that the two agree would otherwise compare the slow way with itself."""
    global _gdk_display
    import gi
    gi.require_version("Gdk", "3.0")
    gi.require_version("GdkX11", "3.0")
    from gi.repository import Gdk, GdkX11
    if _gdk_display is None:
        _gdk_display = GdkX11.X11Display.open(os.environ["DISPLAY"])
    window = GdkX11.X11Window.foreign_new_for_display(_gdk_display, int(wid))
    if window is None:  # no window of that id any more
        return None
    width, height = window.get_width(), window.get_height()
    pixbuf = Gdk.pixbuf_get_from_window(window, 0, 0, width, height)
    if pixbuf is None:
        return None
    stride, channels, data = pixbuf.get_rowstride(), pixbuf.get_n_channels(), pixbuf.get_pixels()
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * channels]
        for c in range(3):
            rgb[y * width * 3 + c:(y + 1) * width * 3:3] = row[c::channels]
    return (width, height, bytes(rgb))


def _copper_points(picture):
    """How many pixels over the page, above the action bar, are strong copper: the pinched
    page and the drop turn to the accent colour, where the wash only tints the paper."""
    width, height, raw = picture
    count = 0
    for y in range(int(height * 0.3), int(height * 0.83)):
        for i in range((y * width + int(width * 0.3)) * 3, (y * width + int(width * 0.95)) * 3, 3 * 2):
            r, g, b = raw[i], raw[i + 1], raw[i + 2]
            if r > 150 and r - g > 45 and g - b > 25:
                count += 1
    return count * 2


def _band(picture):
    """The brightness (R+G+B) of every other pixel of the transcript's text band: right of the
    sidebar, between the page's header card and the action bar."""
    width, height, raw = picture
    values = []
    for y in range(int(height * 0.42), int(height * 0.74), 2):
        for x in range(int(width * 0.35), int(width * 0.9), 2):
            i = (y * width + x) * 3
            values.append(raw[i] + raw[i + 1] + raw[i + 2])
    return values


def _paper(band):
    """The band's paper: its commonest brightness, the median of a band mostly without ink."""
    return sorted(band)[len(band) // 2]


def _text_points(band, paper):
    """How many pixels of `band` stand out from `paper`: the page's own text."""
    return sum(abs(v - paper) > 240 for v in band)


def _lifted_points(picture, before, paper):
    """How many of the band's text pixels of `before` show bare paper in `picture`, and how many
    text pixels the band still holds: a lift takes the page's text off its card, where a scroll
    or a redraw keeps the band as full of text as it was."""
    now = _band(picture)
    gone = sum(1 for then, v in zip(before, now) if abs(then - paper) > 240 and abs(v - paper) < 60)
    return gone, _text_points(now, paper)


def _watch_landing(frame, wid, name):
    """Presses the hero and looks at the window through the landing; keeps the picture with
    the most copper as WORK/shots/<name>.png and returns how much more copper it held than the
    window before the press, the copper of the window before it, and the most text pixels any
    look had lifted off (with the text it still held) against the text pixels before the press.
    A copy that raised the warning for flagged items counts nothing: its card over the band is
    no lift."""
    before = settled_picture(wid)
    if not check(before is not None, f"landing: the window holds still before the copy ({name})"):
        return 0, 0, ((0, 0), 0)
    hero = hero_button(frame)
    if not check(hero is not None, "landing: the hero button is on screen"):
        return 0, 0, ((0, 0), 0)
    baseline = _copper_points(before)

    def warning():
        return find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON and is_showing(n)
                             and " anyway (" in n.name, limit=20)

    def look(bound=30.0):
        """Pictures of the window, as fast as they come (counted afterwards), from now until 3 s
        after the hero says "Copied": the copy is made before its landing starts, and takes a
        while on a busy machine. Stops early when the warning for flagged items is up instead.
        Looking for the warning walks the window's tree, which keeps the application's own
        thread busy answering: a walk while the page lifts makes the animation skip its frames.
        So it is looked for only once the copy is late, every few seconds."""
        pictures = []
        began = time.monotonic()
        copied_at, asked_at = None, began
        while time.monotonic() < began + bound:
            picture = _quick_picture(wid)
            if picture is None:
                break
            pictures.append(picture)
            now = time.monotonic()
            if copied_at is None and hero.name == "Copied":
                copied_at = now
            if copied_at is not None and now - copied_at > 3.0:
                break
            if copied_at is None and now - asked_at > 5.0:
                asked_at = now
                if warning() is not None:
                    break
        return pictures

    hero.queryAction().doAction(0)
    pictures = look()
    # The home's detectors are off, so no warning should come; if one does, go ahead to leave
    # the window at rest, and count nothing of this copy.
    go_ahead = warning()
    if go_ahead is not None:
        check(False, "landing: with every detector off a copy raises no warning")
        go_ahead.queryAction().doAction(0)
        look()
        return 0, 0, ((0, 0), 0)
    best, best_count = None, -1
    for picture in pictures:
        count = _copper_points(picture)
        if count > best_count:
            best, best_count = picture, count
    if best is not None:
        os.makedirs(SHOTS, exist_ok=True)
        width, height, raw = best
        subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                        os.path.join(SHOTS, f"{name}.png")], input=raw, capture_output=True)
    band = _band(before)
    paper = _paper(band)
    lifted = max((_lifted_points(picture, band, paper) for picture in pictures), default=(0, 0))
    return best_count - baseline, baseline, (lifted, _text_points(band, paper))


def _hero_crop(wid, hero):
    """The hero button's pixels in the window now: (width, height, RGB bytes), or None."""
    try:
        box = hero.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:  # gone while read
        return None
    info = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True).stdout
    origin = [int(line.split(":")[1]) for line in info.splitlines()
              if line.strip().startswith(("Absolute upper-left X", "Absolute upper-left Y"))]
    if len(origin) != 2 or box.width <= 0 or box.height <= 0:
        return None
    crop = f"{box.width}x{box.height}+{box.x - origin[0]}+{box.y - origin[1]}"
    raw = subprocess.run(["import", "-window", str(wid), "-crop", crop, "-depth", "8", "rgb:-"],
                         capture_output=True).stdout
    return (box.width, box.height, raw) if len(raw) == box.width * box.height * 3 else None


def _success_share(crop):
    """The share of the button's pixels in the success green (its fill, either scheme): the
    resting copper and the page around it have none."""
    width, height, raw = crop
    green = sum(1 for i in range(0, len(raw), 3) if raw[i + 1] - raw[i] > 40 and raw[i + 1] - raw[i + 2] > 25)
    return green / (width * height)


def _glyph(crop):
    """The white glyph left of the button's title, as the set of its white pixels from its own
    left edge: the first run of white columns, ended by the gap before the title. Only the
    middle rows and the straight part of the capsule are read, clear of its rim."""
    width, height, raw = crop
    rows = range(height // 4, height - height // 4)
    columns = range(height // 2, width - height // 2)

    def white(x, y):
        i = (y * width + x) * 3
        return raw[i] > 215 and raw[i + 1] > 215 and raw[i + 2] > 215
    lit = [x for x in columns if any(white(x, y) for y in rows)]
    if not lit:
        return frozenset()
    first = end = lit[0]
    for x in lit[1:]:
        if x - end > 3:
            break
        end = x
    return frozenset((x - first, y) for x in range(first, end + 1) for y in rows if white(x, y))


def _keep_crop(crop, name):
    os.makedirs(SHOTS, exist_ok=True)
    width, height, raw = crop
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-",
                    os.path.join(SHOTS, f"{name}.png")], input=raw, capture_output=True)


def check_copied_face(frame, wid, scheme):
    """The hero at rest and in its Copied face, cropped from the window and kept: the face
    is filled with the success colour and its glyph is no longer the resting one."""
    hero = hero_button(frame)
    if not check(hero is not None, "landing: the hero button is on screen"):
        return
    crops = []

    def still():
        crops.append(_hero_crop(wid, hero))
        return len(crops) > 1 and crops[-1] is not None and crops[-1] == crops[-2]
    rest = crops[-1] if wait_until(still, 60, 0.2) else None
    if not check(rest is not None, f"landing: the hero holds still before the copy ({scheme})"):
        return
    _keep_crop(rest, f"landing-hero-{scheme}-rest")

    def name_of_hero():
        try:
            return hero.name
        except Exception:  # gone while read
            return None

    copied = None
    # The Copied face lasts about a second and a half; on a busy machine one look (the walk to
    # the button and a grab of the window) can take longer than that, so a copy whose face was
    # not caught is made again, up to a few times, once the button is back at rest.
    for _ in range(6):
        wait_until(lambda: name_of_hero() != "Copied", 60, 0.1)
        hero.queryAction().doAction(0)
        deadline = time.monotonic() + 30
        seen_copied = False
        while time.monotonic() < deadline:
            name = name_of_hero()
            if name is None:
                break
            if name != "Copied":
                if seen_copied:
                    break  # the face came and went between two looks
                # The warning, when the history holds flagged items: go ahead, as above.
                go_ahead = find_matching(frame, lambda n: n.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                         and is_showing(n) and " anyway (" in n.name, limit=20)
                if go_ahead is not None:
                    go_ahead.queryAction().doAction(0)
            else:
                seen_copied = True
            crop = _hero_crop(wid, hero) if name == "Copied" else None
            if crop is not None and _success_share(crop) > 0.3:
                copied = crop
                break
            time.sleep(0.05)
        if copied is not None:
            break
    if copied is not None:
        _keep_crop(copied, f"landing-hero-{scheme}-copied")
    check(copied is not None and _success_share(rest) < 0.02,
          f"landing: the hero's Copied face is filled with the success colour in {scheme} (at rest "
          f"{_success_share(rest):.2f} of it)")
    if copied is None:
        return
    resting, mark = _glyph(rest), _glyph(copied)
    check(len(mark) >= 8 and len(resting ^ mark) >= max(8, len(mark) // 3),
          f"landing: the Copied face draws a check mark where the copy glyph was in {scheme} "
          f"({len(mark)} white pixels, {len(resting ^ mark)} differing from the resting glyph's {len(resting)})")
    check(bool(wait_until(lambda: name_of_hero() != "Copied", 60, 0.1)),
          f"landing: the hero comes back to rest after the copy in {scheme}")


def _copied_span(hero, press):
    """Presses through `press` and watches the hero's spoken name until it has read "Copied"
    and then something else (a minute at most): when it first read "Copied" and when it first
    read something else after that, in seconds from the press (None when it never did). A busy
    machine can only make both later than the product's times, never earlier."""
    start = time.monotonic()
    press()
    first = ended = None
    while time.monotonic() - start < 60:
        try:
            name = hero.name
        except Exception:  # gone while read
            name = ""
        now = time.monotonic() - start
        if name == "Copied":
            first = now if first is None else first
        elif first is not None:
            ended = now
            break
        time.sleep(0.03)
    return first, ended


def check_check_mark(frame, wid):
    """The check mark comes with the drop after a copy by pointer (0.66 s, back at 2.21 s),
    and at once after one by keyboard (back at 1.55 s). The exact times are the action bar's
    own test's, on a fake clock; here what is checked is what a busy machine cannot break:
    the pointer's does not come before the drop, and neither goes before its time or stays."""
    hero = hero_button(frame)
    if not check(hero is not None, "landing: the hero button is on screen"):
        return
    pointer = _copied_span(hero, lambda: hero.queryAction().doAction(0))
    time.sleep(1.0)
    keyboard = _copied_span(hero, lambda: press_keys(wid, "ctrl+shift+c"))
    check(pointer[0] is not None and pointer[0] >= 0.45 and pointer[1] is not None and pointer[1] >= 2.0,
          f"landing: after a copy by pointer the hero reads Copied from about 0.66 s to 2.21 s (seen {pointer})")
    check(keyboard[0] is not None and keyboard[1] is not None and keyboard[1] >= 1.4,
          f"landing: after Ctrl+Shift+C the hero reads Copied at once, until about 1.55 s (seen {keyboard})")


def check_landing():
    # Every detector off: no warning for flagged items comes between the press and the landing.
    detectors = ("password", "ssn", "creditCard", "seedPhrase", "apiKey", "standingCode", "bankAccount",
                 "idNumber", "recoveryKey", "invisibleInk")
    env = make_home("landing", database=generated(3000, "home-3000.db"),
                    settings={f"sensitive.detector.{kind}": "false" for kind in detectors})
    with running(env, "landing") as (app, frame, wid):
        if frame is None:
            return
        # The quick pictures of the landing are the window's own pixels, as the slow way sees them:
        # compared while the window rests, the same slow picture before and after the quick one (a
        # page still coming in on a busy machine can change it between two looks).
        resting, quick = _resting_pictures(wid)
        differing = (sum(a != b for a, b in zip(quick[2], resting[2]))
                     if quick is not None and resting is not None and quick[:2] == resting[:2] else None)
        check(differing is not None and differing < len(resting[2]) // 100,
              f"landing: a quick picture of the window shows what a slow one does ({differing} bytes differ)")
        try:
            found = portal_scheme()
        except GLib.Error:
            found = None
        for scheme in ("light", "dark"):
            if found is not None:
                set_portal_scheme(PORTAL_DARK if scheme == "dark" else PORTAL_LIGHT)
                time.sleep(1.0)
            # The drop and the text pinched off the page are drawn only for a run that lifted
            # the page off its card; the wash that stands in otherwise shows neither. The run
            # follows the clock, so a busy machine draws few of its frames, and a look can fall
            # between them: copies are made again, for up to two minutes, until both were seen.
            # The lift is seen as at least half the page's text pixels in the band gone to bare
            # paper, with fewer text pixels left in it than before.
            gained, baseline, lifted, seen = 0, 0, False, []
            deadline = time.monotonic() + 120
            while not seen or time.monotonic() < deadline:
                more, baseline, ((gone, left), before_text) = _watch_landing(frame, wid, f"landing-{scheme}")
                gained = max(gained, more)
                lifted = lifted or (before_text > 200 and gone >= before_text // 2 and left < before_text)
                seen.append(f"{gone} of {before_text} gone, {left} left")
                time.sleep(2.5)  # the button back at rest
                if gained > 60 and lifted:
                    break
            check(gained > 60, f"landing: the copper drop falls onto the button in {scheme} ({gained} copper pixels"
                                " more than at rest)")
            check(lifted, f"landing: the page's text is lifted off while the copy lands in {scheme} "
                          f"(text pixels: {'; '.join(seen)})")
            after = settled_picture(wid)
            rest = _copper_points(after) if after is not None else None
            check(rest is not None and abs(rest - baseline) < 100,
                  f"landing: the window is back at rest after the copy ({scheme}: {rest} copper pixels, {baseline} before)")
            check_copied_face(frame, wid, scheme)
        if found is not None:
            set_portal_scheme(found)
        check_check_mark(frame, wid)


GROUPS = {"landing": check_landing}
