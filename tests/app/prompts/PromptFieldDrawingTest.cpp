#include "app/prompts/PromptFieldEmoji.h"

#include "app/prompts/PromptField.h"
#include "app/prompts/PromptFieldLayout.h"
#include "app/support/AppTestSupport.h"
#include "support/MissingTool.h"
#include "tools/sampledb/SampleText.h"

#include <QInputMethodEvent>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

// Whether a colour emoji font is installed: without one nothing is stood in for.
bool hasColourEmoji()
{
    return PromptFieldEmoji().shape(QFont(), QString::fromUtf8("🤣"), {}) != nullptr;
}

// The sample generator's short replies and emoji (colour and outline ones, skin tones, joined
// sequences, flags): one word in two an emoji, or runs of emoji with nothing between them.
QString emojiText(uint64_t seed, bool runs, bool foreign)
{
    sample::Rng rng(seed);
    std::string text = foreign ? sample::foreignText(rng) : "Summarise these:";
    for (int word = 0; word < 14; ++word) {
        text += " " + (word % 2 ? sample::emoji(rng) : sample::shortReply(rng));
        if (runs)
            for (int more = 0; more < 6; ++more)
                text += sample::emoji(rng);
        if (word == 7)
            text += "\n";
    }
    return QString::fromStdString(text);
}

// The prompt field, and beside it a plain editor set up alike that lays out and draws the same
// text as Qt does, with the emoji themselves.
struct FieldAndEditor {
    explicit FieldAndEditor(const QString& text) : field(QStringLiteral("Prompt"))
    {
        field.resize(330, 900);
        field.setText(text);
        field.show();
        editor.setFrameShape(QFrame::NoFrame);
        editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor.setFont(field.font());
        editor.document()->setDefaultFont(field.font());
        editor.document()->setDocumentMargin(0);
        editor.setPalette(field.palette());
        editor.viewport()->setAutoFillBackground(false);
        editor.setFixedSize(field.viewport()->size());
        editor.setPlainText(text);
        editor.show();
    }

    // Both viewports drawn on the same opaque ground.
    static QImage drawn(QWidget* viewport, double pixelRatio)
    {
        QImage image(viewport->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(QColor(250, 248, 244));
        viewport->render(&image);
        return image;
    }

    // The next place after `position` where the caret may stand.
    int next(int position) const
    {
        QTextCursor cursor(editor.document());
        cursor.setPosition(position);
        if (!cursor.movePosition(QTextCursor::NextCharacter))
            return editor.document()->characterCount();
        return cursor.position();
    }

    int paragraphsStoodIn() const
    {
        int count = 0;
        for (QTextBlock block = field.document()->firstBlock(); block.isValid(); block = block.next())
            count += PromptFieldLayout::standIns(block) != nullptr ? 1 : 0;
        return count;
    }

    void expectAlike(const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_EQ(field.viewport()->size(), editor.viewport()->size()) << "the text fits without scrolling";
        ASSERT_EQ(field.text().toStdString(), editor.toPlainText().toStdString());
        QTextCursor at(field.document());
        QTextCursor reference(editor.document());
        for (int position = 0; position < field.document()->characterCount(); position = next(position)) {
            at.setPosition(position);
            reference.setPosition(position);
            ASSERT_EQ(field.cursorRect(at), editor.cursorRect(reference)) << "caret at " << position;
        }
        for (const double pixelRatio : {1.0, 2.0}) {
            const QImage mine = drawn(field.viewport(), pixelRatio);
            const QImage qts = drawn(editor.viewport(), pixelRatio);
            EXPECT_TRUE(mine == qts) << "drawn at " << pixelRatio << "x";
        }
    }

    PromptField field;
    QPlainTextEdit editor;
};

// The field stands colour emoji in for while it lays out, and draws them over the stand-ins: the
// caret stands and the text, the selection and a composition are drawn exactly as Qt lays out
// and draws the text itself, after every kind of change.
TEST(PromptFieldDrawing, StoodInEmojiAreDrawnAndPlacedAsQtDrawsThem)
{
    ensureApplication();
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    struct Case {
        const char* what;
        QString text;
        bool standsIn = true;  // some of its emoji are stood in for
    };
    const Case cases[] = {
        {"words and emoji", emojiText(1, false, false)},
        {"runs of emoji", emojiText(2, true, false)},
        {"other scripts before the emoji", emojiText(3, false, true)},
        {"families only", QStringLiteral("👨‍👩‍👧").repeated(60)},
        {"ideographs, kana and emoji",
            QStringLiteral("我们周五晚上一起吃饭，谁带什么菜？🍣を食べよう😀 ok ").repeated(12)},
        {"scripts a fallback font draws", QStringLiteral("Καλημέρα Привет ⅓ ∑ ☺ 你好 😀 ").repeated(8), false},
        {"emoji after words, then after ideographs",
         emojiText(1, false, false) + QStringLiteral("\n你好 😀 我们 👨‍👩‍👧 ").repeated(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldAndEditor both(c.text);
        if (c.standsIn) {
            EXPECT_GT(both.paragraphsStoodIn(), 0);
        }
        both.expectAlike("as set");

        const auto select = [&](int from, int to) {
            for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(&both.field), &both.editor}) {
                QTextCursor cursor = edit->textCursor();
                cursor.setPosition(from);
                cursor.setPosition(to, QTextCursor::KeepAnchor);
                edit->setTextCursor(cursor);
            }
        };
        const int middle = both.next(both.field.document()->characterCount() / 2);
        select(both.next(9), both.next(middle + 20));
        both.expectAlike("a selection across emoji");

        // Typing inside the text moves every stand-in after the caret.
        select(middle, middle);
        QTest::keyClicks(&both.field, QStringLiteral("ok "));
        QTest::keyClicks(&both.editor, QStringLiteral("ok "));
        both.expectAlike("typed in the middle");
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&both.field, Qt::Key_Backspace);
            QTest::keyClick(&both.editor, Qt::Key_Backspace);
        }
        both.expectAlike("typed and taken back");

        QTextCharFormat underline;
        underline.setFontUnderline(true);
        QInputMethodEvent composing(QStringLiteral("かな"), {{QInputMethodEvent::TextFormat, 0, 2, underline}});
        QApplication::sendEvent(&both.field, &composing);
        QApplication::sendEvent(&both.editor, &composing);
        both.expectAlike("composing");
        QInputMethodEvent committed;
        committed.setCommitString(QString::fromUtf8("😀"));
        QApplication::sendEvent(&both.field, &committed);
        QApplication::sendEvent(&both.editor, &committed);
        both.expectAlike("an emoji committed");
    }
}

// Adding a font (the PDF pages add theirs) empties Qt's font cache, and the font the
// stand-ins are shaped in, which has no fallback, is resolved again by the first text that asks
// for it, for every script at once. Asked first for ideographs that no installed font draws, it
// settles on another font with other metrics, for the stand-ins of words too. The stand-ins
// made before must not be laid out or drawn in it, and emoji are still stood in for after.
TEST(PromptFieldDrawing, StandInsStayExactWhenAFontIsAdded)
{
    ensureApplication();
    OSTREL_SKIP_WITHOUT(hasColourEmoji(), "a colour bitmap emoji font");
    const QString added = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    OSTREL_SKIP_WITHOUT(QFile::exists(added), "DejaVu Sans");
    // Words and emoji first, so that the stand-ins are checked in the field's own font.
    FieldAndEditor both(emojiText(4, false, false) + emojiText(5, false, false));
    const auto typeAt = [&](int position, const QString& typed) {
        for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(&both.field), &both.editor}) {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(position);
            cursor.insertText(typed);
        }
    };
    const auto end = [&] { return both.field.document()->characterCount() - 1; };
    typeAt(end(), QStringLiteral("\n你好 😀 我们 👨‍👩‍👧 かな 🍣 한국어 🎉 ").repeated(2));
    both.expectAlike("ideographs and emoji after the words");
    const int stoodIn = both.paragraphsStoodIn();
    ASSERT_GT(stoodIn, 0);

    // Nothing is laid out or drawn before the ideographs' paragraph, then one of words.
    QFontDatabase::addApplicationFont(added);
    typeAt(end(), QStringLiteral("好"));
    typeAt(3, QStringLiteral("a"));
    both.expectAlike("typed after a font was added");
    EXPECT_EQ(both.paragraphsStoodIn(), stoodIn);
}

}  // namespace
}  // namespace ostrel::test
