/*
 * Asks the desktop portal over D-Bus for a place to save, a new folder or a file to open, and
 * turns to another FileChooser when the portal cannot ask. Each ask method builds the portal's
 * options and gives ask two functions, one that turns the picked path into the answer and one that
 * puts the same question to the fallback. ask keeps the question in pending_ until the Response
 * signal or a failed call ends it. One question is open at a time: a newer one closes the older,
 * whose answer is then not called. The choose methods go straight to the fallback.
 */
#include "app/platform/linux/PortalFileChooser.h"

#include "app/platform/QtStrings.h"
#include "app/platform/portal/PortalRequest.h"
#include "app/platform/wayland/WaylandGlobals.h"
#include "app/platform/wayland/WaylandWindowExport.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QMimeDatabase>
#include <QMimeType>
#include <QUrl>
#include <QWindow>

#include <system_error>
#include <utility>

namespace ostrel {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One rule of a portal filter: 0 and a glob ("*.vcf"), or 1 and a MIME type, "(us)".
struct PortalFilterRule {
    uint kind = 0;
    QString pattern;
};

// A named filter, "(sa(us))".
struct PortalFilter {
    QString name;
    QList<PortalFilterRule> rules;
};

// The order of the fields inside the structure is the D-Bus signature itself, here a uint and then
// a string. Changing it changes the type the portal receives.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilterRule& rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

// Filters are only sent here, but qDBusRegisterMetaType needs an operator for each direction.
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilterRule& rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

// The list of rules is written by QtDBus as an array that uses the operator for a single rule,
// which gives the inner a(us).
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

}  // namespace
}  // namespace ostrel

// The macro has to stand outside any namespace, so both are closed above and opened again below.
// QVariant::fromValue needs these declarations.
Q_DECLARE_METATYPE(ostrel::PortalFilterRule)
Q_DECLARE_METATYPE(ostrel::PortalFilter)

namespace ostrel {
namespace {

// Until these types are registered, QtDBus cannot marshal the filters that the ask methods put
// into the option map. The static initialiser runs once, however many choosers are made.
void registerFilterTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalFilterRule>();
        qDBusRegisterMetaType<QList<PortalFilterRule>>();
        qDBusRegisterMetaType<PortalFilter>();
        qDBusRegisterMetaType<QList<PortalFilter>>();
        return true;
    }();
    static_cast<void>(registered);
}

// The portal takes folders as nul-ended bytes of the file system's encoding.
QByteArray folderBytes(const std::filesystem::path& folder)
{
    QByteArray bytes = QFile::encodeName(qtString(folder.string()));
    bytes.append('\0');
    return bytes;
}

// A MIME type wins when the filter has a pattern too. Its label is the description from the MIME
// database, or the type's own name when the database has none; a pattern serves as its own label.
PortalFilter saveFilter(const FileChooser::Filter& filter)
{
    if (!filter.mimeType.empty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForName(qtString(filter.mimeType));
        const QString name = type.isValid() && !type.comment().isEmpty() ? type.comment() : qtString(filter.mimeType);
        return {name, {{1, qtString(filter.mimeType)}}};
    }
    return {qtString(filter.pattern), {{0, qtString(filter.pattern)}}};
}

// "*.[vV][cC][fF]" for "vcf": the portal's globs match names case by case.
QString anyCaseGlob(const std::string& extension)
{
    QString glob = QStringLiteral("*.");
    for (const QChar c : qtString(extension)) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // A character without case stays bare: "mp3" becomes "*.[mM][pP]3".
        if (lower == upper)
            glob += c;
        else
            glob += QLatin1Char('[') + lower + upper + QLatin1Char(']');
    }
    return glob;
}

// The first file of a Response's "uris"; none unless it names a local file.
std::optional<std::filesystem::path> chosenPath(const QVariantMap& results)
{
    const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
    if (uris.isEmpty())
        return std::nullopt;
    const QUrl url(uris.front());
    if (!url.isLocalFile() || url.toLocalFile().isEmpty())
        return std::nullopt;
    return std::filesystem::path(QFile::encodeName(url.toLocalFile()).toStdString());
}

}  // namespace

// The one open question, with all that is needed to end it later. The parent is kept whole, not
// just its name, because it can own the Wayland export whose handle the portal was given.
// interpret turns the picked path into the answer, and fallback asks the same question without the
// portal.
struct PortalFileChooser::Pending {
    QString path;  // the request object the portal answers on
    ParentWindow parent;
    Answer answer;
    std::function<std::optional<std::filesystem::path>(std::filesystem::path)> interpret;
    std::function<void(Answer)> fallback;
};

PortalFileChooser::PortalFileChooser(FileChooser& fallback, QDBusConnection bus,
                                     std::function<ParentWindow()> parentWindow)
    : fallback_(fallback), bus_(std::move(bus)), parentWindow_(std::move(parentWindow))
{
    // An empty function means the caller has no parent of its own to offer, so one is looked for
    // each time a question is asked.
    if (!parentWindow_)
        parentWindow_ = [this] { return desktopParentWindow(); };
    registerFilterTypes();
}

PortalFileChooser::~PortalFileChooser()
{
    // The panel goes with us; its answer would find nobody to take it.
    closePanel();
}

// Drops the open question without calling its answer, and does nothing when there is none. The
// signal is disconnected before Close is sent, so a late Response is not taken. NoBlock sends the
// call without waiting for a reply, so neither the destructor nor the next question is held up by
// the portal.
void PortalFileChooser::closePanel()
{
    const std::unique_ptr<Pending> ended = std::move(pending_);
    if (!ended)
        return;
    bus_.disconnect(portalService, ended->path, requestInterface, QStringLiteral("Response"), this,
                    SLOT(responded(QDBusMessage)));
    if (bus_.isConnected())
        bus_.call(QDBusMessage::createMethodCall(portalService, ended->path, requestInterface, QStringLiteral("Close")),
                  QDBus::NoBlock);
}

QWindow* PortalFileChooser::parentCandidate()
{
    QWindow* window = QGuiApplication::focusWindow();
    // A menu or popup with the keyboard belongs to a window, whose child the panel is.
    while (window != nullptr && window->type() != Qt::Window && window->type() != Qt::Dialog)
        window = window->transientParent();
    // Without a window manager no window has the keyboard: a window of ours on screen will do.
    for (QWindow* shown : QGuiApplication::topLevelWindows()) {
        // Leaves the search at once when the focus already gave a window, and otherwise after the
        // first match.
        if (window != nullptr)
            break;
        const Qt::WindowType type = shown->type();
        if (shown->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            window = shown;
    }
    return window;
}

// Names the parent window in the form the portal expects, such as "x11:3a00007" for the X11 window
// 0x3a00007. An empty name means no parent, and the panel is still asked for. That happens without
// a suitable window, on another platform, or when the Wayland export fails.
PortalFileChooser::ParentWindow PortalFileChooser::desktopParentWindow()
{
    QWindow* window = parentCandidate();
    if (window == nullptr)
        return {};
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return {QStringLiteral("x11:%1").arg(window->winId(), 0, 16), {}};
    if (!platform.startsWith(QLatin1String("wayland")))
        return {};
    // The flag is separate from the pointer so that a lookup that found nothing is not repeated
    // for each question.
    if (!askedWayland_) {
        wayland_ = WaylandGlobals::ofApplication();
        askedWayland_ = true;
    }
    std::shared_ptr<WaylandWindowExport> exported = WaylandWindowExport::of(window, wayland_);
    if (exported == nullptr)
        return {};
    const QString name = QStringLiteral("wayland:") + exported->handle();
    // The export travels with its name, so that ask can keep it in Pending for as long as the
    // question is open.
    return {name, std::move(exported)};
}

// A path that does not exist yet or an empty folder is taken as the new folder itself. With
// "Notes" proposed, picking a folder /home/docs that has files in it gives /home/docs/Notes. A
// folder whose contents cannot be read counts as not empty, so the name is added there too.
std::filesystem::path PortalFileChooser::newFolderIn(const std::filesystem::path& picked, const std::string& proposedName)
{
    std::error_code error;
    if (!std::filesystem::exists(picked, error) ||
        (std::filesystem::is_directory(picked, error) && std::filesystem::is_empty(picked, error) && !error))
        return picked;
    return picked / proposedName;
}

// This and the other choose methods must return their result directly, while the portal answers
// later by a signal, so they leave the portal out.
std::optional<std::filesystem::path> PortalFileChooser::chooseSaveFile(const std::string& name,
                                                                       const std::string& extension)
{
    return fallback_.chooseSaveFile(name, extension);
}

std::optional<std::filesystem::path> PortalFileChooser::chooseSaveLocation(const SaveRequest& request)
{
    return fallback_.chooseSaveLocation(request);
}

std::optional<std::filesystem::path> PortalFileChooser::chooseNewFolder(const NewFolder& request)
{
    return fallback_.chooseNewFolder(request);
}

std::optional<std::filesystem::path> PortalFileChooser::chooseOpenFile(const OpenRequest& request)
{
    return fallback_.chooseOpenFile(request);
}

// Asks for a file to save to, with the proposed name filled in and a folder or filter only where
// the request has one. The request is copied into the fallback function because that may run long
// after this call has returned.
void PortalFileChooser::askSaveLocation(const SaveRequest& request, Answer answer)
{
    QVariantMap options{{QStringLiteral("current_name"), qtString(request.name)}};
    if (!request.folder.empty())
        options[QStringLiteral("current_folder")] = folderBytes(request.folder);
    if (!request.filter.mimeType.empty() || !request.filter.pattern.empty()) {
        const PortalFilter filter = saveFilter(request.filter);
        options[QStringLiteral("filters")] = QVariant::fromValue(QList<PortalFilter>{filter});
        // The single filter is named again as the current one, so that the panel opens with it
        // selected.
        options[QStringLiteral("current_filter")] = QVariant::fromValue(filter);
    }
    ask(QStringLiteral("SaveFile"), qtString(request.title), std::move(options), std::move(answer),
        [](std::filesystem::path chosen) { return std::optional(std::move(chosen)); },
        [this, request](Answer later) { later(fallback_.chooseSaveLocation(request)); });
}

// Asks for the folder through OpenFile, which the "directory" option turns from picking files to
// picking folders. The path that comes back goes through newFolderIn before the caller sees it.
void PortalFileChooser::askNewFolder(const NewFolder& request, Answer answer)
{
    QVariantMap options{{QStringLiteral("directory"), true}};
    if (!request.prompt.empty())
        options[QStringLiteral("accept_label")] = qtString(request.prompt);
    if (request.startIn)
        options[QStringLiteral("current_folder")] = folderBytes(*request.startIn);
    // The portal picks an existing folder and has no name field: the proposed name is the
    // new folder's inside the one picked, unless that one is empty.
    ask(QStringLiteral("OpenFile"), qtString(request.title), std::move(options), std::move(answer),
        [name = request.proposedName](const std::filesystem::path& picked) {
            return std::optional(newFolderIn(picked, name));
        },
        [this, request](Answer later) { later(fallback_.chooseNewFolder(request)); });
}

void PortalFileChooser::askOpenFile(const OpenRequest& request, Answer answer)
{
    QVariantMap options;
    if (!request.folder.empty())
        options[QStringLiteral("current_folder")] = folderBytes(request.folder);
    // All MIME types and extensions go into one filter, where a file needs to match only one of
    // the rules to be shown. Without either, no filter is sent.
    if (!request.mimeTypes.empty() || !request.extensions.empty()) {
        PortalFilter filter{qtString(request.filterName), {}};
        for (const std::string& type : request.mimeTypes)
            filter.rules.append({1, qtString(type)});
        for (const std::string& extension : request.extensions)
            filter.rules.append({0, anyCaseGlob(extension)});
        options[QStringLiteral("filters")] = QVariant::fromValue(QList<PortalFilter>{filter});
        options[QStringLiteral("current_filter")] = QVariant::fromValue(filter);
    }
    ask(QStringLiteral("OpenFile"), qtString(request.title), std::move(options), std::move(answer),
        [](std::filesystem::path chosen) { return std::optional(std::move(chosen)); },
        [this, request](Answer later) { later(fallback_.chooseOpenFile(request)); });
}

// Puts one question to the portal and returns without waiting for the user. The steps depend on
// their order: the old panel is closed, the question is stored in pending_, the signal is
// connected on the expected path, and only then is the call made. The answer comes later through
// finish, or through the fallback.
void PortalFileChooser::ask(const QString& method, const QString& title, QVariantMap options, Answer answer,
                            std::function<std::optional<std::filesystem::path>(std::filesystem::path)> interpret,
                            std::function<void(Answer)> fallback)
{
    // A panel still open was asked for by an earlier click and may be hidden behind the
    // window (where the compositor could not make it the window's child), and the portal
    // cannot raise it: it is closed, and this question's panel opens in front.
    closePanel();
    if (!bus_.isConnected()) {
        // Nothing is stored yet, so the fallback is called directly; fallBack() needs a pending
        // question.
        fallback(std::move(answer));
        return;
    }
    // A new number for each question gives it a request path of its own, by which late signals and
    // replies of an earlier one are told apart.
    const QString token = QStringLiteral("ostrel_file_%1").arg(++next_);
    pending_ = std::make_unique<Pending>(Pending{portalRequestPath(bus_, token), parentWindow_(), std::move(answer),
                                                 std::move(interpret), std::move(fallback)});
    // Listened for before the call, so that an answer quicker than the call's reply is heard.
    if (!bus_.connect(portalService, pending_->path, requestInterface, QStringLiteral("Response"), this,
                      SLOT(responded(QDBusMessage)))) {
        fallBack();
        return;
    }
    // This must be the token the path above was made from, or the portal would answer on another
    // path than the one listened to.
    options[QStringLiteral("handle_token")] = token;
    options[QStringLiteral("modal")] = true;
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface, method);
    message << pending_->parent.name << title << options;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    // Copied because pending_ may hold another question by the time the reply comes.
    const QString asked = pending_->path;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, asked](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // The question has already been answered or replaced, so this reply no longer matters. A
        // good reply ends nothing either: it only says that the request exists, and the choice
        // comes with the Response signal.
        if (!pending_ || pending_->path != asked)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply(*finished);
        // No portal, or one without a file chooser: Qt's own dialog asks.
        if (reply.isError()) {
            fallBack();
            return;
        }
        // A portal older than handle_token names the request itself.
        const QString named = reply.value().path();
        // The subscription moves to the path the portal named. The stored path has to change with
        // it, because responded compares against it and the later disconnect uses it.
        if (named != pending_->path) {
            bus_.disconnect(portalService, pending_->path, requestInterface, QStringLiteral("Response"), this,
                            SLOT(responded(QDBusMessage)));
            pending_->path = named;
            bus_.connect(portalService, named, requestInterface, QStringLiteral("Response"), this,
                         SLOT(responded(QDBusMessage)));
        }
    });
}

void PortalFileChooser::responded(const QDBusMessage& response)
{
    // Leaves out a signal that belongs to no open question or to an earlier one.
    if (!pending_ || response.path() != pending_->path)
        return;
    const auto [code, results] = portalResponse(response);
    // 0: chosen; 1: the user cancelled; anything else: the panel failed, and ours asks.
    if (code == 1) {
        finish(std::nullopt);
        return;
    }
    if (code != 0) {
        fallBack();
        return;
    }
    const std::optional<std::filesystem::path> chosen = chosenPath(results);
    // interpret is run before finish takes pending_ away. A result that names no local file ends
    // the question like a cancel, without asking the fallback.
    finish(chosen ? pending_->interpret(*chosen) : std::nullopt);
}

// Ends the portal's part and puts the same question to the fallback, with the caller's answer
// handed on. There must be a pending question, which each caller has made sure of.
void PortalFileChooser::fallBack()
{
    // pending_ is emptied before any callback runs, so the callback may ask a new question without
    // that one being mistaken for this or wiped out afterwards. The local pointer keeps the
    // functions alive while they run.
    std::unique_ptr<Pending> ended = std::move(pending_);
    bus_.disconnect(portalService, ended->path, requestInterface, QStringLiteral("Response"), this,
                    SLOT(responded(QDBusMessage)));
    ended->fallback(std::move(ended->answer));
}

// Gives the caller its answer, where nullopt means nothing was chosen. As in fallBack, a pending
// question is required and is taken out first, since the answer may start the next one.
void PortalFileChooser::finish(std::optional<std::filesystem::path> chosen)
{
    std::unique_ptr<Pending> ended = std::move(pending_);
    bus_.disconnect(portalService, ended->path, requestInterface, QStringLiteral("Response"), this,
                    SLOT(responded(QDBusMessage)));
    ended->answer(std::move(chosen));
}

}  // namespace ostrel
