"""Adds cards to the built-in address book of the Evolution Data Server on this session bus,
through its own API, and marks one of them as the owner's: add_cards.py NUMBER.
Prints the owner card's identifier."""
import sys

import gi
gi.require_version("EBook", "1.2")
gi.require_version("EBookContacts", "1.2")
gi.require_version("EDataServer", "1.2")
from gi.repository import EBook, EBookContacts, EDataServer, Gio  # noqa: E402

# A 1x1 PNG, the card's photo.
PHOTO = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="


def add(client, text):
    added, uid = client.add_contact_sync(EBookContacts.Contact.new_from_vcard(text),
                                         EBookContacts.BookOperationFlags.NONE, None)
    if not added:
        raise SystemExit("add_cards: the address book did not take a card")
    return uid


def main():
    number = sys.argv[1]
    # Each call waits for the service it needs: the bus starts the registry and the
    # address-book factory on demand.
    registry = EDataServer.SourceRegistry.new_sync(None)
    client = EBook.BookClient.connect_sync(registry.ref_builtin_address_book(), 0xFFFFFFFF, None)
    add(client, "BEGIN:VCARD\nVERSION:3.0\nN:Quill;Zelda;;;\nFN:Zelda Quill\nORG:Quill & Co\n"
                f"TEL;TYPE=CELL:{number}\nEMAIL;TYPE=HOME:Zelda.Quill@Example.com\n"
                f"PHOTO;ENCODING=b;TYPE=PNG:{PHOTO}\nEND:VCARD")
    owner = add(client, "BEGIN:VCARD\nVERSION:3.0\nN:Owner;Olive;;;\nFN:Olive Owner\n"
                        "TEL;TYPE=CELL:+1 415 555 0199\nEMAIL:olive@example.com\nEND:VCARD")
    settings = Gio.Settings.new("org.gnome.evolution-data-server.addressbook")
    settings.set_string("self-contact-uid", owner)
    Gio.Settings.sync()
    print(registry.ref_builtin_address_book().get_uid() + ":" + owner)


main()
