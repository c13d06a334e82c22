// ostrel-shots OUT_DIR [--only NAME…] [--list]: pictures every registered screen in light
// and dark, on the offscreen platform, in US English, at a fixed time.

#include "tools/shots/Capture.h"
#include "tools/shots/Screen.h"
#include "tools/shots/ShotApplication.h"

#include "ostrelkit/platform/LocaleVariables.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPixmap>
#include <QSize>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using namespace ostrel;
using namespace ostrel::shots;

// The offscreen platform warns about every window it cannot size; that says nothing here.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The match is on the text alone, whatever the message's type; the rest goes on to Qt's usual
    // output.
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    qt_message_output(type, context, message);
}

// Returns the exit code for a bad command line, so callers can write `return usage()`; --help
// prints the same text but exits with 0.
int usage()
{
    std::fprintf(stderr, "usage: ostrel-shots OUT_DIR [--size WIDTHxHEIGHT] [--only NAME...] [--list]\n");
    return 2;
}

// Takes light first, then dark, as in tour-read-light.png and tour-read-dark.png. The first
// failure ends it, so a light picture can stay on disk without its dark one. Written paths go to
// stdout, errors to stderr.
bool shoot(const Screen& screen, const QString& folder, const QDateTime& now, std::optional<QSize> windowSize)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const std::optional<QPixmap> taken = picture(screen, scheme, now, windowSize);
        if (!taken) {
            std::fprintf(stderr, "ostrel-shots: %s built nothing\n", screen.name.c_str());
            return false;
        }
        const QString file = QDir(folder).filePath(QString::fromStdString(screen.name) +
                                                  (scheme == ColorScheme::dark ? QStringLiteral("-dark.png")
                                                                               : QStringLiteral("-light.png")));
        if (!taken->save(file)) {
            std::fprintf(stderr, "ostrel-shots: cannot write %s\n", qPrintable(file));
            return false;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Pictures are the same on every machine: no display, fixed language and zone.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    qputenv("LANG", "en_US.UTF-8");
    dropEmptyLocaleVariables();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    qInstallMessageHandler(quietHandler);
    // Built only after the environment and message handler are set, because the constructor picks
    // the platform plugin. It also takes Qt's own options out of argc and argv before the loop
    // below reads them.
    QApplication application(argc, argv);
    prepareApplication();

    std::vector<std::string> only;
    std::string outDir;
    bool list = false;
    bool readingOnly = false;
    std::optional<QSize> windowSize;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list") {
            list = true;
        } else if (arg == "--size") {
            int width = 0;
            int height = 0;
            char separator = 0;
            // The bounds test must come first, before argv[i + 1] is read. "800x600" fills all
            // three fields; "800x" fills two and is refused, as is "800*600" for its separator.
            if (i + 1 >= argc || std::sscanf(argv[i + 1], "%d%c%d", &width, &separator, &height) != 3 ||
                separator != 'x' || width <= 0 || height <= 0)
                return usage();
            windowSize = QSize(width, height);
            // Steps over the size, which would otherwise be taken as the folder or a screen name.
            ++i;
        } else if (arg == "--only") {
            readingOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (arg.rfind("--", 0) == 0) {
            return usage();
        } else if (readingOnly && !outDir.empty()) {
            only.push_back(arg);
        } else if (outDir.empty()) {
            // The first bare argument is the folder, even after --only; each later one is a screen
            // name.
            outDir = arg;
        } else {
            only.push_back(arg);
        }
    }

    auto all = screens();
    std::sort(all.begin(), all.end(), [](const Screen& a, const Screen& b) { return a.name < b.name; });
    // Comes before the folder check, so --list needs no OUT_DIR.
    if (list) {
        for (const Screen& screen : all)
            std::printf("%-28s %s\n", screen.name.c_str(), screen.summary.c_str());
        return 0;
    }
    if (outDir.empty())
        return usage();
    // Every name is checked before the folder is made, so a misspelt one leaves nothing half done.
    for (const std::string& name : only) {
        if (std::none_of(all.begin(), all.end(), [&name](const Screen& s) { return s.name == name; })) {
            std::fprintf(stderr, "ostrel-shots: no screen named %s (see --list)\n", name.c_str());
            return 2;
        }
    }
    if (!QDir().mkpath(QString::fromStdString(outDir))) {
        std::fprintf(stderr, "ostrel-shots: cannot create %s\n", outDir.c_str());
        return 1;
    }
    // The same instant as StillScheduler's date: 1'772'721'000 seconds after the start of 1970.
    // Change both together, or pictures would mix two times.
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc());
    for (const Screen& screen : all) {
        // No names means every screen. The walk is over the screens, so a name given twice is
        // still pictured once.
        if (!only.empty() && std::find(only.begin(), only.end(), screen.name) == only.end())
            continue;
        if (!shoot(screen, QString::fromStdString(outDir), now, windowSize))
            return 1;
    }
    return 0;
}
