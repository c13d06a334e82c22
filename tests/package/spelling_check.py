"""Ostrel's own texts hold none of the misspellings lintian knows.

spelling_check.py SOURCE_DIR: reads the string literals of the sources and the text of the data
files, word by word, against lintian's list of misspellings. The package lets lintian's
spelling-error-in-binary tag pass (the programs' packed constants make false words); this check
stands in for it on the texts we write. Exit 77 when lintian's list is missing (set-up installs it).
"""

import os
import re
import sys

CORRECTIONS = "/usr/share/lintian/data/spelling/corrections"
# Words the sensitive-data detector looks for on purpose: stems and the misspellings people type.
INTENDED = {
    "pasword": "ostrelkit/detection/rules/Passwords.cpp",
    "updat": "ostrelkit/detection/rules/DetectorScanStandingCodes.cpp",
}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
DATA_ENDINGS = (".json", ".md", ".html", ".txt", ".desktop", ".xml", ".in")


def corrections():
    found = {}
    with open(CORRECTIONS, encoding="utf-8") as lines:
        for line in lines:
            line = line.strip()
            if line and not line.startswith("#") and "||" in line:
                wrong, right = line.split("||", 1)
                found[wrong] = right
    return found


def texts_of(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    if path.endswith((".cpp", ".h")):
        return [literal for line in text.splitlines() if not line.lstrip().startswith("#include")
                for literal in LITERAL.findall(line)]
    return [text]


def misspellings(texts, known, where=None):
    return [(word, known[word.lower()]) for text in texts for word in re.findall(r"[A-Za-z]+", text)
            if word.lower() in known and not (where is not None and INTENDED.get(word.lower()) == where)]


def main():
    if not os.path.exists(CORRECTIONS):
        print(f"spelling_check: {CORRECTIONS} is missing; run scripts/setup-deps")
        return 1 if os.environ.get("OSTREL_REQUIRE_TOOLS") == "1" else 77
    root = sys.argv[1]
    known = corrections()
    # The check itself finds a misspelt text, so that an empty list or a broken reader cannot pass.
    if misspellings(['"Could not recieve the file"'], known) != [("recieve", known["recieve"])]:
        print("FAIL the check does not find \"recieve\" in a text")
        return 1
    found = []
    for top in ("app", "ostrelkit", "typedstream", "tools", "data"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h") + DATA_ENDINGS):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root)
                found += [(relative, word, right) for word, right in misspellings(texts_of(path), known, relative)]
    for relative, word, right in found:
        print(f"FAIL {relative}: \"{word}\" (lintian: {right})")
    print(f"{'no' if not found else len(found)} misspelt word(s) in Ostrel's texts")
    return 1 if found else 0


sys.exit(main())
