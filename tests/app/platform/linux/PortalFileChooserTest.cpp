#include "app/platform/linux/PortalFileChooser.h"

#include "app/support/AppTestSupport.h"
#include "app/support/EventsUntil.h"
#include "app/support/FakeFileChooser.h"
#include "app/support/FakePortalRequests.h"
#include "app/support/PrivateBus.h"
#include "support/MissingTool.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMimeDatabase>
#include <QMimeType>
#include <QRegularExpression>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ostrel::test {
namespace {

struct Rule {
    uint kind = 0;
    QString pattern;
    bool operator==(const Rule&) const = default;
};

struct NamedFilter {
    QString name;
    QList<Rule> rules;
};

}  // namespace
}  // namespace ostrel::test

Q_DECLARE_METATYPE(ostrel::test::Rule)
Q_DECLARE_METATYPE(ostrel::test::NamedFilter)

namespace ostrel::test {
namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const Rule& rule)
{
    argument.beginStructure();
    argument << rule.kind << rule.pattern;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Rule& rule)
{
    argument.beginStructure();
    argument >> rule.kind >> rule.pattern;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const NamedFilter& filter)
{
    argument.beginStructure();
    argument << filter.name << filter.rules;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, NamedFilter& filter)
{
    argument.beginStructure();
    argument >> filter.name >> filter.rules;
    argument.endStructure();
    return argument;
}

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");

// The file chooser portal as xdg-desktop-portal offers it: each call answered with its
// request's path, and the user's choice a Response signal on that path.
class FakeChooserPortal final : public QDBusVirtualObject {
public:
    explicit FakeChooserPortal(PrivateBus& bus) : bus_(bus) {}

    struct Call {
        QString method;
        QString parent;
        QString title;
        QVariantMap options;
    };
    bool offersChooser = true;
    // What the user does: 0 chooses `uris`, 1 cancels, 2 the panel fails.
    uint code = 0;
    QStringList uris;
    // Set: the answer waits until answer() is called.
    bool holds = false;
    std::vector<Call> calls;
    QStringList closed;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.portal.Request") &&
            message.member() == QLatin1String("Close")) {
            closed << message.path();
            connection.send(message.createReply());
            return true;
        }
        if (!offersChooser || message.interface() != chooserInterface) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                                     QStringLiteral("No such interface")));
            return true;
        }
        const QList<QVariant> arguments = message.arguments();
        const QVariantMap options = qdbus_cast<QVariantMap>(arguments[2]);
        calls.push_back({message.member(), arguments[0].toString(), arguments[1].toString(), options});
        request_ = answerWithRequest(message, connection, options);
        if (!holds)
            answer();
        return true;
    }

    void answer()
    {
        sendPortalResponse(bus_.desktop(), request_, code, {{QStringLiteral("uris"), uris}});
    }

private:
    PrivateBus& bus_;
    QString request_;
};

QList<NamedFilter> filtersOf(const QVariantMap& options)
{
    return qdbus_cast<QList<NamedFilter>>(options.value(QStringLiteral("filters")));
}

// Whether the portal's panel lists a file of this name under `filter`, as the desktop judges
// it: by the type its name tells, or by a glob, case by case.
bool takes(const NamedFilter& filter, const QString& name)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    for (const Rule& rule : filter.rules) {
        if (rule.kind == 1 && type.inherits(rule.pattern))
            return true;
        if (rule.kind == 0 && QRegularExpression::fromWildcard(rule.pattern, Qt::CaseSensitive).match(name).hasMatch())
            return true;
    }
    return false;
}

QString uriOf(const std::filesystem::path& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString(QUrl::FullyEncoded);
}

class PortalFileChooserTest : public testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        qDBusRegisterMetaType<Rule>();
        qDBusRegisterMetaType<QList<Rule>>();
        qDBusRegisterMetaType<NamedFilter>();
        qDBusRegisterMetaType<QList<NamedFilter>>();
        OSTREL_SKIP_WITHOUT(PrivateBus::available(), "dbus-daemon");
        ASSERT_TRUE(bus_.start()) << "the test's bus did not come up";
    }

    void offerPortal()
    {
        ASSERT_TRUE(bus_.desktop().registerVirtualObject(portalPath, &portal_, QDBusConnection::SubPath));
        ASSERT_TRUE(bus_.desktop().registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    std::unique_ptr<PortalFileChooser> makeChooser()
    {
        return std::make_unique<PortalFileChooser>(fallback_, bus_.client(), [] {
            return PortalFileChooser::ParentWindow{QStringLiteral("x11:4a0000b"), {}};
        });
    }

    // Asks through `ask` and serves events until the answer has come.
    template <class Ask>
    std::optional<std::filesystem::path> answerTo(Ask ask)
    {
        bool answered = false;
        std::optional<std::filesystem::path> chosen;
        ask([&](std::optional<std::filesystem::path> path) {
            answered = true;
            chosen = std::move(path);
        });
        EXPECT_TRUE(processEventsUntil([&] { return answered; })) << "no answer came";
        return chosen;
    }

    PrivateBus bus_{QStringLiteral("chooser-client"), QStringLiteral("chooser-portal")};
    FakeChooserPortal portal_{bus_};
    FakeFileChooser fallback_;
    TempDir home_;
};

// Export, Export As and the saved PDF: the desktop's save panel with the proposed name, the
// folder and the format's type, and the file the user named there is the one saved.
TEST_F(PortalFileChooserTest, SavingAsksTheDesktopsPanelAndTakesItsPath)
{
    offerPortal();
    const auto chooser = makeChooser();
    const std::filesystem::path chosen = home_.path() / "Ann and me ✓.txt";
    portal_.uris = {uriOf(chosen)};
    const FileChooser::SaveRequest request{"Conversation with Ann (full history).txt", home_.path(),
                                           {"text/plain", "*.txt"}, "Export"};
    const std::optional<std::filesystem::path> path =
        answerTo([&](FileChooser::Answer answer) { chooser->askSaveLocation(request, std::move(answer)); });
    ASSERT_EQ(path, chosen);
    ASSERT_EQ(portal_.calls.size(), 1u);
    const FakeChooserPortal::Call& call = portal_.calls[0];
    EXPECT_EQ(call.method, QStringLiteral("SaveFile"));
    EXPECT_EQ(call.parent, QStringLiteral("x11:4a0000b"));
    EXPECT_EQ(call.title, QStringLiteral("Export")) << "the panel is named";
    EXPECT_EQ(call.options.value(QStringLiteral("current_name")).toString(),
              QStringLiteral("Conversation with Ann (full history).txt"));
    EXPECT_EQ(call.options.value(QStringLiteral("current_folder")).toByteArray(),
              QByteArray::fromStdString(home_.path().string()) + '\0');
    EXPECT_TRUE(call.options.value(QStringLiteral("modal")).toBool());
    const QList<NamedFilter> filters = filtersOf(call.options);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0].rules, (QList<Rule>{{1, QStringLiteral("text/plain")}}));
    EXPECT_TRUE(fallback_.requests.empty()) << "Qt's dialog was not asked";

    // A kind the desktop has no type for goes by its pattern.
    portal_.calls.clear();
    answerTo([&](FileChooser::Answer answer) {
        chooser->askSaveLocation({"Conversation with Ann (full history).jsonl", {}, {"", "*.jsonl"}}, std::move(answer));
    });
    ASSERT_EQ(portal_.calls.size(), 1u);
    EXPECT_FALSE(portal_.calls[0].options.contains(QStringLiteral("current_folder")));
    ASSERT_EQ(filtersOf(portal_.calls[0].options).size(), 1);
    EXPECT_EQ(filtersOf(portal_.calls[0].options)[0].rules, (QList<Rule>{{0, QStringLiteral("*.jsonl")}}));
}

// Choose a Contacts File: the desktop's open panel with the title and a filter that lists
// every card, whatever the case of its name, and nothing else.
TEST_F(PortalFileChooserTest, OpeningAsksTheDesktopsPanelWithTheCardFilter)
{
    offerPortal();
    const auto chooser = makeChooser();
    const std::filesystem::path card = home_.path() / "BOOK.VCF";
    portal_.uris = {uriOf(card)};
    const FileChooser::OpenRequest request{
        "Choose a Contacts File", home_.path(), "Contact cards", {"text/vcard", "text/x-vcard"}, {"vcf", "vcard"}};
    EXPECT_EQ(answerTo([&](FileChooser::Answer answer) { chooser->askOpenFile(request, std::move(answer)); }), card);
    ASSERT_EQ(portal_.calls.size(), 1u);
    const FakeChooserPortal::Call& call = portal_.calls[0];
    EXPECT_EQ(call.method, QStringLiteral("OpenFile"));
    EXPECT_EQ(call.title, QStringLiteral("Choose a Contacts File"));
    EXPECT_FALSE(call.options.value(QStringLiteral("directory")).toBool());
    const QList<NamedFilter> filters = filtersOf(call.options);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0].name, QStringLiteral("Contact cards"));
    struct Case {
        const char* name;
        bool listed;
    };
    // A panel that goes by names alone lists the same cards.
    NamedFilter byName = filters[0];
    byName.rules.removeIf([](const Rule& rule) { return rule.kind != 0; });
    ASSERT_FALSE(byName.rules.isEmpty());
    for (const Case c : {Case{"people.vcf", true}, Case{"BOOK.VCF", true}, Case{"Mixed.Vcf", true},
                         Case{"old.vCard", true}, Case{"notes.txt", false}, Case{"vcf", false}}) {
        EXPECT_EQ(takes(filters[0], QString::fromLatin1(c.name)), c.listed) << c.name;
        EXPECT_EQ(takes(byName, QString::fromLatin1(c.name)), c.listed) << c.name << " by its name";
    }
}

// Export All: the desktop's folder panel. Its files go into a folder of their own: the
// picked folder when it is empty (made for them in the panel), else a new folder of the
// proposed name inside it.
TEST_F(PortalFileChooserTest, ExportAllsFolderIsANewOneInsideThePickedFolder)
{
    offerPortal();
    const auto chooser = makeChooser();
    const std::filesystem::path full = home_.path() / "Documents";
    const std::filesystem::path empty = home_.path() / "For the exports";
    std::filesystem::create_directories(full);
    std::filesystem::create_directories(empty);
    std::ofstream(full / "kept.txt") << "the user's own";
    FileChooser::NewFolder request{"Export All Conversations", "Folder Name:", "Ostrel Export 2026-12-25", "Export",
                                   "Name a new folder. Ostrel writes one file per conversation inside it.", home_.path()};
    struct Case {
        std::filesystem::path picked;
        std::filesystem::path folder;
    };
    for (const Case& c : {Case{full, full / "Ostrel Export 2026-12-25"}, Case{empty, empty}}) {
        SCOPED_TRACE(c.picked.string());
        portal_.calls.clear();
        portal_.uris = {uriOf(c.picked)};
        EXPECT_EQ(answerTo([&](FileChooser::Answer answer) { chooser->askNewFolder(request, std::move(answer)); }),
                  c.folder);
        ASSERT_EQ(portal_.calls.size(), 1u);
        const FakeChooserPortal::Call& call = portal_.calls[0];
        EXPECT_EQ(call.method, QStringLiteral("OpenFile"));
        EXPECT_TRUE(call.options.value(QStringLiteral("directory")).toBool());
        EXPECT_EQ(call.title, QStringLiteral("Export All Conversations"));
        EXPECT_EQ(call.options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Export"));
        EXPECT_EQ(call.options.value(QStringLiteral("current_folder")).toByteArray(),
                  QByteArray::fromStdString(home_.path().string()) + '\0');
    }
    EXPECT_TRUE(std::filesystem::exists(full / "kept.txt"));
    EXPECT_FALSE(std::filesystem::exists(full / "Ostrel Export 2026-12-25")) << "the run makes the folder, not the panel";
}

// A cancelled panel is no choice; no portal, a portal without a file chooser, or a panel
// that fails leaves the question to Qt's own dialog.
TEST_F(PortalFileChooserTest, WithoutTheDesktopsPanelQtsDialogAsks)
{
    enum class Desktop { cancels, noPortal, noChooser, fails, notAFile };
    for (const Desktop desktop : {Desktop::cancels, Desktop::noPortal, Desktop::noChooser, Desktop::fails, Desktop::notAFile}) {
        SCOPED_TRACE(static_cast<int>(desktop));
        fallback_.requests.clear();
        fallback_.folder = home_.path() / "from Qt";
        portal_.offersChooser = desktop != Desktop::noChooser;
        portal_.code = desktop == Desktop::cancels ? 1 : desktop == Desktop::fails ? 2 : 0;
        portal_.uris = {desktop == Desktop::notAFile ? QStringLiteral("https://example.org/a.txt")
                                                     : uriOf(home_.path() / "portal.txt")};
        if (desktop != Desktop::noPortal)
            offerPortal();
        const auto chooser = makeChooser();
        const std::optional<std::filesystem::path> path = answerTo([&](FileChooser::Answer answer) {
            chooser->askSaveLocation({"a.txt", {}, {"text/plain", "*.txt"}, "Export"}, std::move(answer));
        });
        const bool qtAsks = desktop == Desktop::noPortal || desktop == Desktop::noChooser || desktop == Desktop::fails;
        EXPECT_EQ(fallback_.requests.size(), qtAsks ? 1u : 0u);
        EXPECT_EQ(path, qtAsks ? std::optional(home_.path() / "from Qt" / "a.txt") : std::nullopt);
        bus_.desktop().unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        bus_.desktop().unregisterObject(portalPath);
    }
}

// The panel is open when the application quits: the chooser goes, the panel is closed, and
// the answer that would have come later reaches nobody.
TEST_F(PortalFileChooserTest, AChooserGoneWhileItsPanelIsOpenClosesItAndNeverAnswers)
{
    offerPortal();
    portal_.holds = true;
    portal_.uris = {uriOf(home_.path() / "late.txt")};
    auto chooser = makeChooser();
    bool answered = false;
    chooser->askSaveLocation({"late.txt", {}, {"text/plain", "*.txt"}, "Export"},
                             [&answered](std::optional<std::filesystem::path>) { answered = true; });
    ASSERT_TRUE(processEventsUntil([&] { return !portal_.calls.empty(); })) << "the portal was never asked";
    EXPECT_TRUE(chooser->isAsking());
    chooser.reset();
    ASSERT_TRUE(processEventsUntil([&] { return !portal_.closed.isEmpty(); })) << "the panel stayed open";
    portal_.answer();
    // A round trip of each side after the answer: the daemon has passed the answer on before
    // either reply, so the client has read it and only its delivery is left.
    const QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                             QStringLiteral("/org/freedesktop/DBus"),
                                                             QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
    bus_.desktop().call(ping);
    bus_.client().call(ping);
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
    EXPECT_EQ(portal_.calls.size(), 1u);
}

// A panel hidden behind the window cannot be raised through the portal: Export, Export As,
// Export All or Choose a Contacts File asked while one is open closes it and opens its own
// in front. Only the new panel's answer is taken; the closed one's question is never answered.
TEST_F(PortalFileChooserTest, AQuestionAskedWhileAPanelIsOpenTakesItsPlace)
{
    offerPortal();
    portal_.holds = true;
    const auto chooser = makeChooser();
    std::vector<std::string> answered;
    const auto answer = [&answered](std::string who) {
        return [&answered, who](std::optional<std::filesystem::path>) { answered.push_back(who); };
    };
    const FileChooser::SaveRequest save{"a.txt", {}, {"text/plain", "*.txt"}, "Export"};
    const FileChooser::OpenRequest open{"Choose a Contacts File", {}, "Contact cards", {"text/vcard"}, {"vcf"}};
    const FileChooser::NewFolder folder{"Export All Conversations", "Folder Name:", "Ostrel Export", "Export", "", {}};
    const std::vector<std::function<void()>> questions{
        [&] { chooser->askSaveLocation(save, answer("export")); },
        [&] { chooser->askSaveLocation(save, answer("export again")); },
        [&] { chooser->askNewFolder(folder, answer("export all")); },
        [&] { chooser->askOpenFile(open, answer("contacts")); },
        [&] { chooser->askSaveLocation(save, answer("export as")); },
    };
    for (size_t asked = 0; asked < questions.size(); ++asked) {
        questions[asked]();
        ASSERT_TRUE(processEventsUntil([&] { return portal_.calls.size() == asked + 1; }))
            << "question " << asked << " opened no panel";
        if (asked > 0)
            EXPECT_TRUE(processEventsUntil([&] { return portal_.closed.size() == static_cast<qsizetype>(asked); }))
                << "the panel before question " << asked << " stayed open";
    }
    EXPECT_EQ(portal_.calls[2].method, QStringLiteral("OpenFile"));
    EXPECT_EQ(portal_.calls[3].title, QStringLiteral("Choose a Contacts File"));
    portal_.uris = {uriOf(home_.path() / "a.txt")};
    portal_.answer();
    ASSERT_TRUE(processEventsUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(answered, std::vector<std::string>{"export as"});
    EXPECT_FALSE(chooser->isAsking());
}

TEST(PortalFileChooserFolder, IsThePickedOneOnlyWhenEmpty)
{
    TempDir home;
    std::filesystem::create_directories(home.path() / "empty");
    std::filesystem::create_directories(home.path() / "full");
    std::ofstream(home.path() / "full" / "a") << "a";
    EXPECT_EQ(PortalFileChooser::newFolderIn(home.path() / "empty", "N"), home.path() / "empty");
    EXPECT_EQ(PortalFileChooser::newFolderIn(home.path() / "full", "N"), home.path() / "full" / "N");
    EXPECT_EQ(PortalFileChooser::newFolderIn(home.path() / "gone", "N"), home.path() / "gone");
}

}  // namespace
}  // namespace ostrel::test
