// The sheet behind "Turn on Contacts to see names", as it opens and with a chosen file refused.

#include "tools/shots/Screen.h"
#include "tools/shots/ShotModel.h"

#include "app/model/AppModel.h"
#include "app/reading/ContactsSheet.h"
#include "app/shell/ShellPalette.h"
#include "app/style/Color.h"

#include <QPainter>

namespace ostrel::shots {

namespace {

// The dimmed page the sheet lies over.
class SheetBackdrop : public QWidget {
public:
    explicit SheetBackdrop(const ShotContext& context) { setPalette(shellPalette(context.scheme)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color::windowBackground().resolved(this));
    }
};

std::unique_ptr<QWidget> contactsSheet(const ShotContext& context, std::optional<std::string> problem)
{
    AppModel& model = *ShotModel::shared().model;
    // The model is shared by the whole run, so the problem is set on every build, nullopt
    // included; otherwise the refusal from one picture would still show in the next.
    model.setContactsFileProblem(std::move(problem));
    auto backdrop = std::make_unique<SheetBackdrop>(context);
    // A child of the backdrop, which deletes it; the shared model outlives both.
    auto* sheet = new ContactsSheet(model, backdrop.get());
    sheet->setPalette(shellPalette(context.scheme));
    // heightForWidth gives -1 for a widget whose height does not depend on its width, and the size
    // hint then stands in.
    const int height = sheet->heightForWidth(ContactsSheet::width) > 0 ? sheet->heightForWidth(ContactsSheet::width)
                                                                       : sheet->sizeHint().height();
    // Leaves 40 px of backdrop on every side: a sheet 300 high gets a backdrop of 380.
    backdrop->resize(ContactsSheet::width + 80, height + 80);
    sheet->setGeometry(40, 40, ContactsSheet::width, height);
    return backdrop;
}

const Registration sheetOpen{Screen{"contacts-sheet", "the sheet behind \"Turn on Contacts to see names\"",
                                    [](const ShotContext& c) { return contactsSheet(c, std::nullopt); }}};
const Registration sheetRefused{
    Screen{"contacts-sheet-refused", "the contacts sheet after a chosen file was refused", [](const ShotContext& c) {
               // The message is written out here, and no such file is read.
               return contactsSheet(c, "The contacts file /home/ann/Downloads/notes.vcf holds no vCard: it has no "
                                       "BEGIN:VCARD line.");
           }}};

}  // namespace

}  // namespace ostrel::shots
