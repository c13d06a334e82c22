// Qt's own file dialog where the desktop has no panel, which needs the widgets of the shell's
// tests.

#include "app/platform/linux/QtFileChooser.h"

#include "app/support/AppTestSupport.h"
#include "app/support/EventsUntil.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

namespace ostrel::test {
namespace {

// Runs `look` on the dialog a question of `ask` shows, then cancels it.
void whileShown(const std::function<void()>& ask, const std::function<void(QFileDialog&)>& look)
{
    bool looked = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        processEventsUntil([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<QFileDialog*>(window); shown != nullptr && shown->isVisible())
                    dialog = shown;
            return dialog != nullptr;
        });
        if (dialog == nullptr)
            return;
        look(*dialog);
        looked = true;
        dialog->reject();
    });
    ask();
    EXPECT_TRUE(looked) << "no dialog was shown";
}

std::set<std::string> listedIn(const QFileDialog& dialog, const std::filesystem::path& folder)
{
    std::set<std::string> names;
    const auto* model = dialog.findChild<QFileSystemModel*>();
    if (model == nullptr)
        return names;
    const QModelIndex root = model->index(QString::fromStdString(folder.string()));
    for (int row = 0; row < model->rowCount(root); ++row)
        names.insert(model->index(row, 0, root).data().toString().toStdString());
    return names;
}

// Choose a Contacts File: every card is listed, whatever the case of its name's extension,
// and nothing else is.
TEST(QtFileChooserDialog, TheOpenPanelListsCardsOfAnyCase)
{
    ensureApplication();
    TempDir home;
    for (const char* name : {"people.vcf", "BOOK.VCF", "Mixed.Vcf", "old.vCard", "notes.txt", "vcf"})
        std::ofstream(home.path() / name) << "BEGIN:VCARD\r\nEND:VCARD\r\n";
    QtFileChooser chooser;
    const FileChooser::OpenRequest request{
        "Choose a Contacts File", home.path(), "Contact cards", {"text/vcard", "text/x-vcard"}, {"vcf", "vcard"}};
    const std::set<std::string> cards{"people.vcf", "BOOK.VCF", "Mixed.Vcf", "old.vCard"};
    std::set<std::string> listed;
    whileShown([&] { EXPECT_EQ(chooser.chooseOpenFile(request), std::nullopt); },
               [&](QFileDialog& dialog) {
                   EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose a Contacts File"));
                   // The folder is read in the background: the listing is looked at once it
                   // holds the cards.
                   processEventsUntil([&] {
                       listed = listedIn(dialog, home.path());
                       return listed == cards;
                   });
               });
    EXPECT_EQ(listed, cards);
}

// Export: the save dialog is named after the command.
TEST(QtFileChooserDialog, TheSavePanelHasTheRequestsTitle)
{
    ensureApplication();
    TempDir home;
    QtFileChooser chooser;
    const FileChooser::SaveRequest request{"Conversation with Ann.txt", home.path(), {"text/plain", "*.txt"}, "Export"};
    whileShown([&] { EXPECT_EQ(chooser.chooseSaveLocation(request), std::nullopt); },
               [](QFileDialog& dialog) { EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export")); });
}

}  // namespace
}  // namespace ostrel::test
