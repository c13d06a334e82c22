#pragma once

// The Python PDF libraries that other programs read uploaded files with (pypdf, pdfminer.six,
// PyMuPDF), each as a script for /usr/bin/python3 that prints the text of the file named by its
// first argument.

#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

inline const std::vector<std::pair<const char*, std::string>> pdfReaders{
    {"pypdf", "import sys, pypdf\nr = pypdf.PdfReader(sys.argv[1])\n"
              "sys.stdout.write('\\n'.join(p.extract_text() for p in r.pages))"},
    {"pdfminer.six", "import sys\nfrom pdfminer.high_level import extract_text\n"
                     "sys.stdout.write(extract_text(sys.argv[1]))"},
    {"PyMuPDF", "import sys, fitz\nd = fitz.open(sys.argv[1])\nsys.stdout.write('\\n'.join(p.get_text() for p in d))"},
};

}  // namespace ostrel::test
