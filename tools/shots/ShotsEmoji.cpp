// A transcript of the emoji people really send, on the reading page and in the raw text:
// faces beside other pictures, joined sequences, flags, keycaps and skin tones, each one
// picture in colour at the size of the text around it.

#include "tools/shots/Screen.h"

#include "app/reading/TranscriptView.h"
#include "app/readingcore/ColoredTranscript.h"
#include "app/readingcore/ReadingDocument.h"
#include "app/style/DynamicColor.h"

#include <QCoreApplication>

namespace ostrel::shots {

namespace {

// The six message lines here are the "6 messages" in the caption that emojiTranscript passes to
// the reading page, and the day heading is its March 5, so a line added or a date changed here has
// to be changed there too.
constexpr std::u16string_view emojiPayload =
    u"# Conversation with Ann Lee\n"
    u"# Times are local (UTC)\n"
    u"\n"
    u"## 2026-03-05 (Thu)\n"
    u"09:41 Ann: Did you see the results?? 😀😆😂 I can't stop laughing 😊\n"
    u"09:42 Me: 😮 no way! 😮‍💨 what a week\n"
    u"09:42 Ann: Parade on Saturday 🏳️‍🌈🏳️‍⚧️ then 🇺🇸🇬🇧🇯🇵 night at the bar 😶‍🌫️\n"
    u"09:43 Me: Count me in 👍🏻👍🏽👍🏿 and 👩‍❤️‍👨 too. Table 1️⃣ or #️⃣?\n"
    u"09:44 Ann: 👨‍👩‍👧‍👦 all coming ❤️‍🔥 🧑🏿‍🚀 🐻‍❄️ ☕ ✨ ⚽\n"
    u"09:45 Me: Beside letters a😀b, in brackets (😂), quoted \"🇩🇪\", in a row 1️⃣2️⃣3️⃣ 🙌\n";

std::unique_ptr<QWidget> emojiTranscript(const ShotContext& context, TranscriptMode mode)
{
    auto frame = std::make_unique<QWidget>();
    setWindowColorScheme(frame.get(), context.scheme);
    frame->resize(820, 560);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, DynamicColor(PaletteColor::paperSheet).resolved(context.scheme));
    frame->setPalette(palette);
    // Has Qt fill the frame with its Window colour, the paper set just above, wherever the view
    // leaves it uncovered.
    frame->setAutoFillBackground(true);
    // The frame owns the view as its Qt parent. No layout ties them, so the geometry set next is
    // not followed by a later resize of the frame.
    auto* view = new TranscriptView(mode, nullptr, frame.get());
    view->setGeometry(frame->rect());
    auto colored = std::make_shared<const ColoredTranscript>(TranscriptColorizer::colorize(emojiPayload, {}, {}),
                                                             nullptr, std::string("emoji"));
    std::shared_ptr<const SurfaceText> text = colored;
    // Raw mode shows the coloured transcript itself; reading mode swaps in the page built from it.
    // The length passed is in UTF-16 units, not pictures: a single 😀 counts as two.
    if (mode == TranscriptMode::reading)
        text = ReadingBuilder::build(colored, static_cast<int64_t>(emojiPayload.size()), u"Ann Lee",
                                     u"6 messages \u00B7 March 5, 2026", u"Ann", {}, 1);
    view->setText(text, QStringLiteral("emoji|all"));
    view->setInsets(16, 16);
    return frame;
}

// A QWidget needs a running QApplication, which static objects cannot count on, so the widget is
// made inside the lambda and not here.
const Registration readingEmoji{{"reading-emoji",
                                 "faces, joined sequences, flags, keycaps and skin tones on the reading page",
                                 [](const ShotContext& context) {
                                     return emojiTranscript(context, TranscriptMode::reading);
                                 }}};
const Registration rawEmoji{{"reading-raw-emoji", "the same emoji in the raw text",
                             [](const ShotContext& context) { return emojiTranscript(context, TranscriptMode::raw); }}};

}  // namespace

}  // namespace ostrel::shots
