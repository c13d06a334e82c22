"""Holds the address book's bus name with a process that takes every question put to it and
never answers one, and runs the kit's tests of a service that does not answer. Each question
it is asked adds a line to the file OSTREL_TEST_ASKED names, so that a test can wait until its
read is waiting on the service.
Usage: silent_service.py TEST-BINARY"""
import os
import subprocess
import sys
import tempfile

HOLDER = """
import sys
from gi.repository import Gio, GLib
asked = sys.argv[1]
loop = GLib.MainLoop()
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def drop(connection, message, incoming):
    # A question taken off the connection before GLib sees it is never answered, not even
    # the ones GLib answers itself on every connection.
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        with open(asked, "a", encoding="utf-8") as log:
            log.write(message.get_interface() + "." + message.get_member() + "\\n")
        return None
    return message


bus.add_filter(drop)
Gio.bus_own_name_on_connection(bus, "org.gnome.evolution.dataserver.Sources5", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: print("held", flush=True), lambda *_: loop.quit())
loop.run()
"""

with tempfile.TemporaryDirectory() as scratch:
    asked = os.path.join(scratch, "asked")
    open(asked, "w").close()
    holder = subprocess.Popen(["/usr/bin/python3", "-c", HOLDER, asked], stdout=subprocess.PIPE, text=True)
    try:
        if holder.stdout.readline().strip() != "held":
            print("silent_service: the bus name was not taken")
            sys.exit(1)
        env = dict(os.environ, OSTREL_TEST_ASKED=asked)
        sys.exit(subprocess.run([sys.argv[1], "--gtest_filter=AddressBookSilent.*"], env=env, timeout=120).returncode)
    finally:
        holder.terminate()
        holder.wait()
