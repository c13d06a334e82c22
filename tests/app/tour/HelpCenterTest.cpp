/*
 * Exercises the Help window's state and the widgets that show it. The center holds the query and
 * the chosen topic; the view writes typed text and picked rows into it and follows its changes, so
 * tests act on one side and read the other. Later tests look at what reaches the reader: the
 * contrast of the chosen symbol, and the roles, names and actions given to screen readers. The
 * articles are the real ones, so expected topics change with their texts.
 */
#include "app/tour/HelpCenter.h"
#include "app/tour/HelpLibrary.h"
#include "app/tour/HelpMenuSearch.h"
#include "app/tour/HelpView.h"
#include "app/style/Color.h"
#include "app/style/ColorScheme.h"
#include "app/style/DynamicColor.h"
#include "app/support/Contrast.h"
#include "app/support/NamelessFocusable.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(HelpCenterTest, PrepareFillsAnEmptySelectionAndKeepsAChosenOne)
{
    HelpCenter center;
    center.prepare(std::nullopt);
    EXPECT_EQ(center.selection(), HelpTopic::fullDiskAccess);

    // With a topic already chosen, a call that names none must leave both the topic and the query
    // alone, so coming back to Help finds it as it was left.
    center.setQuery(QStringLiteral("copy"));
    center.setSelection(HelpTopic::privacy);
    center.prepare(std::nullopt);
    EXPECT_EQ(center.selection(), HelpTopic::privacy);
    EXPECT_EQ(center.query(), QStringLiteral("copy"));

    // A named topic drops the query too; a search left standing could keep that topic out of the
    // list.
    center.prepare(HelpTopic::exportFiles);
    EXPECT_EQ(center.selection(), HelpTopic::exportFiles);
    EXPECT_EQ(center.query(), QString());
}

TEST(HelpCenterTest, OpenerIsSetOnceAndEveryWayInUsesIt)
{
    HelpCenter center;
    center.show(HelpTopic::privacy);  // no opener yet: the state still changes
    EXPECT_EQ(center.selection(), HelpTopic::privacy);

    int first = 0;
    int second = 0;
    center.configure([&] { ++first; });
    // The first opener wins. This second one is ignored, which the count of 0 at the end proves.
    center.configure([&] { ++second; });
    center.setQuery(QStringLiteral("reopen"));
    center.show(HelpTopic::tooLong);
    EXPECT_EQ(center.query(), QString());
    EXPECT_EQ(center.selection(), HelpTopic::tooLong);

    // Unlike show, this keeps the query and picks the best hit: the article with the word in its
    // title comes before those that have it in their text.
    center.showResults(QStringLiteral("redact"));
    EXPECT_EQ(center.query(), QStringLiteral("redact"));
    EXPECT_EQ(center.selection(), HelpTopic::sensitiveData);
    // A search with no hits must clear the topic chosen by the search before it.
    center.showResults(QStringLiteral("zzzz"));
    EXPECT_EQ(center.selection(), std::nullopt);

    center.show(QStringLiteral("not-a-topic"));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 0);
}

TEST(HelpCenterTest, EqualWritesNotifyNobody)
{
    HelpCenter center;
    // The spies have to be in place before the first write, as they count just what is emitted
    // after they are made. Two equal writes to each property must leave one signal each.
    QSignalSpy query(&center, &HelpCenter::queryChanged);
    QSignalSpy selection(&center, &HelpCenter::selectionChanged);
    center.setQuery(QStringLiteral("a"));
    center.setQuery(QStringLiteral("a"));
    center.setSelection(HelpTopic::privacy);
    center.setSelection(HelpTopic::privacy);
    EXPECT_EQ(query.count(), 1);
    EXPECT_EQ(selection.count(), 1);
}

TEST(HelpMenuSearchTest, ItemsAreTopicNamesWithTheirTitles)
{
    // The limit cuts the list after ranking: "copy" matches more articles than these two. The
    // items are topic names, not titles, and the title is looked up from the name afterwards.
    EXPECT_EQ(HelpMenuSearch::searchForItems(QStringLiteral("copy"), 2),
              (QStringList{QStringLiteral("quick-copy"), QStringLiteral("sensitive-data")}));
    EXPECT_EQ(HelpMenuSearch::searchForItems(QStringLiteral("zzzz"), 5), QStringList());
    EXPECT_EQ(HelpMenuSearch::localizedTitles(QStringLiteral("quick-copy")), QStringList{QStringLiteral("Quick Copy from any app")});
    // Names are matched with their case, and an unknown one gives an empty list.
    EXPECT_EQ(HelpMenuSearch::localizedTitles(QStringLiteral("Quick-Copy")), QStringList());
}

TEST(HelpViewTest, SearchFollowsTheCenterAndKeepsTheSelectionInTheResults)
{
    HelpCenter center;
    HelpView view(center, {});
    view.show();
    EXPECT_EQ(view.list()->count(), 9);
    EXPECT_EQ(view.shownTopic(), HelpTopic::fullDiskAccess);

    center.setSelection(HelpTopic::privacy);
    view.searchField()->setText(QStringLiteral("clipboard"));
    // The privacy article still matches: it stays.
    EXPECT_EQ(center.selection(), HelpTopic::privacy);
    // Privacy is not among these results, so the selection has to move to the one article left;
    // the step before kept it because it still matched.
    view.searchField()->setText(QStringLiteral("quick copy"));
    EXPECT_EQ(view.list()->count(), 1);
    EXPECT_EQ(center.selection(), HelpTopic::quickCopy);
    EXPECT_EQ(view.shownTopic(), HelpTopic::quickCopy);

    view.searchField()->setText(QStringLiteral("zzzz"));
    EXPECT_EQ(view.list()->count(), 0);
    EXPECT_EQ(center.selection(), std::nullopt);
    // With nothing listed, the article pane must empty as well, or it would go on showing a topic
    // the search has ruled out.
    EXPECT_EQ(view.shownTopic(), std::nullopt);
    EXPECT_EQ(view.noResultsText(), QStringLiteral("No Results for \u201Czzzz\u201D"));

    // A help link clears the search.
    center.show(HelpTopic::hideNames);
    // The text was cleared in the center, not in the field, so this checks the way back from the
    // center to the widget.
    EXPECT_EQ(view.searchField()->text(), QString());
    EXPECT_EQ(view.list()->count(), 9);
    EXPECT_EQ(view.list()->currentItem()->text(), QStringLiteral("Hide names"));

    // The other direction: choosing a row, as a click or an arrow key does, must reach the center
    // and then the article.
    view.list()->setCurrentRow(1);
    EXPECT_EQ(center.selection(), HelpTopic::tooLong);
    EXPECT_EQ(view.shownTopic(), HelpTopic::tooLong);
}

}  // namespace
}  // namespace ostrel

namespace ostrel {
namespace {

// The topics' symbols sit inset from the window's edge, and the chosen topic's symbol shows
// on its selection as clearly as its title does, not faded into the selection's colour.
TEST(HelpViewTest, TopicSymbolsKeepClearOfTheEdgeAndShowOnTheSelection)
{
    HelpCenter center;
    HelpView view(center, {});
    QPalette palette = view.palette();
    // The selection's colours are set here so that the ratios do not depend on the desktop's
    // theme.
    palette.setColor(QPalette::Highlight, Color::brandAccent().resolved(ColorScheme::light));
    palette.setColor(QPalette::HighlightedText, DynamicColor(PaletteColor::onAccentLabel).resolved(ColorScheme::light));
    view.setPalette(palette);
    view.resize(780, 560);
    view.show();
    QCoreApplication::processEvents();
    QListWidget* list = view.list();
    // Without a current row the rectangle below would be empty and there would be no selection to
    // measure.
    ASSERT_GE(list->currentRow(), 0);
    const QRect row = list->visualRect(list->currentIndex());
    EXPECT_GE(list->viewport()->mapTo(&view, row.topLeft()).x(), 8) << "the rows touch the window's edge";

    // The symbol's square at the row's leading end (short of the title), against the
    // selection's colour, compared with the title's own ink there.
    const QImage picture = list->viewport()->grab(QRect(row.left(), row.top(), 20, row.height())).toImage();
    const QColor fill = list->palette().color(QPalette::Highlight);
    const double title = test::contrastRatio(list->palette().color(QPalette::HighlightedText), fill);
    // Two equal colours have a ratio of 1, the lowest there is. The strongest pixel stands for the
    // symbol's ink, since its softened edges blend into the fill. Were the title at 5:1, the
    // symbol would need at least 4.5:1. The loops go by the picture's own size, which can exceed
    // 20 on a scaled screen.
    double strongest = 1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            strongest = std::max(strongest, test::contrastRatio(picture.pixelColor(x, y), fill));
    EXPECT_GE(strongest, 0.9 * title) << "the chosen topic's symbol reads at " << strongest
                                      << ":1 on its selection, its title at " << title << ":1";
}

// The support block's link is a link to screen readers, pressed as a click is.
TEST(HelpViewTest, TheSupportLinkIsALinkScreenReadersCanPress)
{
    HelpCenter center;
    // Collects the addresses in place of opening a browser. It is declared before the view, whose
    // callback refers to it, and so outlives it.
    std::vector<QUrl> opened;
    HelpView view(center, {QUrl(QStringLiteral("https://example.org/support")),
                           [&opened](const QUrl& url) { opened.push_back(url); }});
    auto* link = view.findChild<QWidget*>(QStringLiteral("helpSupportLink"));
    ASSERT_NE(link, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Link);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Visit the Support Site"));
    ASSERT_NE(spoken->actionInterface(), nullptr);
    // Goes through the accessibility action, not a mouse event, as a screen reader would.
    // Comparing the whole vector also proves that one press opens the link once.
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/support"))});
}

// Whatever the search shows, each control a screen reader can land on says what it is.
TEST(HelpViewTest, EveryControlTheKeyboardReachesHasAName)
{
    HelpCenter center;
    HelpView view(center, {});
    view.resize(780, 560);
    view.show();
    QApplication::setActiveWindow(&view);
    // Three states of the window: every topic listed, some of them, and none, where the no-results
    // text takes over.
    for (const char* query : {"", "export", "zzzz"}) {
        view.searchField()->setText(QString::fromLatin1(query));
        QCoreApplication::processEvents();
        const QStringList nameless = test::namelessFocusable(&view);
        EXPECT_TRUE(nameless.isEmpty()) << "searching \"" << query << "\": "
                                        << nameless.join(QStringLiteral(", ")).toStdString();
    }
}

// The buttons that clear Help's search fields (the window's and the Help menu's) once they
// hold text are named for screen readers, which list them as buttons.
TEST(HelpViewTest, TheSearchFieldsClearButtonsAreNamed)
{
    HelpCenter center;
    HelpView view(center, {});
    view.resize(780, 560);
    view.show();
    QMenu menu;
    auto* search = new HelpMenuSearch(&menu);
    // A widget action makes its widget on request, so the menu's field does not exist before this
    // call. The widget is handed back at the end, while the menu and the action are still alive.
    QWidget* item = search->requestWidget(&menu);
    ASSERT_NE(item, nullptr);
    menu.show();
    const struct {
        const char* field;
        QLineEdit* edit;
    } fields[] = {
        {"the Help window's search", view.searchField()},
        {"the Help menu's search", item->findChild<QLineEdit*>(QStringLiteral("helpMenuSearchField"))},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        ASSERT_NE(f.edit, nullptr);
        // The clear button appears once the field holds text, so the text has to come before the
        // search for buttons.
        f.edit->setText(QStringLiteral("export"));
        QCoreApplication::processEvents();
        QStringList names;
        for (QToolButton* button : f.edit->findChildren<QToolButton*>())
            if (button->isVisibleTo(f.edit))
                names << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        // Joining the names makes one comparison cover both rules: a second visible button would
        // add a bar and its name, and a nameless one would leave the text empty.
        EXPECT_EQ(names.join(u'|').toStdString(), "Clear search");
        f.edit->clear();
    }
    search->releaseWidget(item);
}

}  // namespace
}  // namespace ostrel
