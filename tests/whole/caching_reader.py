"""A screen reader's memory of the running application: an AT-SPI client that keeps what it
has read, as Orca does. libatspi keeps each object's states once read while its main loop runs,
and changes them only when the application sends a state change; so a node that the
application hides or shows without saying so keeps the states this client read before. Like
Orca, it listens to "showing" changes only.

Run by the checks with Debian's python, before the application starts (so that the
application hears from the start that a client listens to state changes); one command a line
on stdin, one JSON line back on stdout:

    hold NAME…   (a JSON list) finds every node of the application with one of the names and
                 keeps it, reading its states once; answers what `read` answers
    read         the held nodes' states as this client has them now:
                 {name: [{"showing": bool, "visible": bool}, …]}, null for a node that has
                 gone (the application dropped it)
    up           walks from the node that last took the keyboard up to the application, each
                 parent as this client knows it (asked once, then kept, as Orca asks when it
                 places a control in its window): [{"role": str, "answers": bool}, …], where
                 "answers" says whether the application still answers for that parent; an
                 empty list before any node has taken the keyboard
    quit         ends the client

    reader = caching_reader.start()
    reader.hold(["Redact All"])
    reader.read()["Redact All"][0]["showing"]
    reader.stop()
"""

import json
import os
import subprocess
import sys


def start():
    return Reader()


class Reader:
    def __init__(self):
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__)], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        ready = self.process.stdout.readline()
        if ready.strip() != "listening":
            raise RuntimeError(f"the caching reader did not start ({ready!r})")

    def _ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline()
        if not answer:
            raise RuntimeError("the caching reader ended")
        return json.loads(answer)

    def hold(self, names):
        return self._ask("hold " + json.dumps(list(names)))

    def read(self):
        return self._ask("read")

    def up(self):
        return self._ask("up")

    def stop(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(20)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


# ---- the client itself, in a process of its own: libatspi's caching, once on, is on for the
# whole process, and the checks' own reads must stay fresh.
def _serve():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib

    Atspi.set_timeout(60_000, 60_000)
    held = {}
    focused = []

    def ostrel():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            child = desktop.get_child_at_index(i)
            if child is not None and child.get_name() == "Ostrel":
                return child
        return None

    def walk(node, names, found, depth=0):
        if node is None or depth > 40:
            return
        try:
            if node.get_name() in names:
                found.setdefault(node.get_name(), []).append(node)
            for i in range(node.get_child_count()):
                walk(node.get_child_at_index(i), names, found, depth + 1)
        except GLib.Error:  # gone while walked
            pass

    def states():
        answer = {}
        for name, nodes in held.items():
            answer[name] = []
            for node in nodes:
                try:
                    state = node.get_state_set()
                    if state.contains(Atspi.StateType.DEFUNCT):
                        answer[name].append(None)
                        continue
                    answer[name].append({"showing": state.contains(Atspi.StateType.SHOWING),
                                         "visible": state.contains(Atspi.StateType.VISIBLE)})
                except GLib.Error:
                    answer[name].append(None)
        return answer

    def parents():
        chain = []
        node = focused[-1] if focused else None
        while node is not None and len(chain) < 60:
            try:
                parent = node.get_parent()
                if parent is None or parent.get_role() == Atspi.Role.APPLICATION:
                    break
                role = parent.get_role_name()
            except GLib.Error:  # a parent never asked for, of a node that has gone
                chain.append({"role": None, "answers": False})
                break
            try:
                # Never kept by the client: the application itself answers, or cannot.
                parent.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
                answers = True
            except (GLib.Error, AttributeError):
                answers = False
            chain.append({"role": role, "answers": answers})
            node = parent
        return chain

    def on_command(channel, _condition):
        line = channel.readline()
        if not line or line.strip() == "quit":
            Atspi.event_quit()
            return False
        command, _, rest = line.strip().partition(" ")
        if command == "hold":
            found = {}
            walk(ostrel(), set(json.loads(rest)), found)
            held.update(found)
        elif command == "up":
            sys.stdout.write(json.dumps(parents()) + "\n")
            sys.stdout.flush()
            return True
        sys.stdout.write(json.dumps(states()) + "\n")
        sys.stdout.flush()
        return True

    # State changes are what libatspi keeps its states up to date from, every one it is sent
    # whichever the client listens to; and a client that listens to some (as Orca listens to
    # "showing" and not to "visible") is one the application sends them to.
    listener = Atspi.EventListener.new(lambda event: None)
    listener.register("object:state-changed:showing")

    def on_focus(event):
        if event.detail1 == 1:
            focused[:] = [event.source]
    focus = Atspi.EventListener.new(on_focus)
    focus.register("object:state-changed:focused")
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      on_command)
    sys.stdout.write("listening\n")
    sys.stdout.flush()
    Atspi.event_main()


if __name__ == "__main__":
    _serve()
