#include "app/shell/ConfigFile.h"

#include "ostrelkit/platform/MemorySettings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QAccessible>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>

#include <cerrno>

using namespace ostrel;

// The user hears where their old settings are, or why their file was not read; nothing when
// the settings came from the file or there was none.
TEST(ConfigFile, TheNoticeSaysWhatBecameOfTheFile)
{
    using Kind = IniSettings::Start::Kind;
    const std::filesystem::path file = "/home/someone/.config/org.ostrel.Ostrel/Ostrel.conf";
    struct Case {
        IniSettings::Start start;
        std::optional<std::string> notice;
    };
    const Case cases[] = {
        {{Kind::read, {}, 0}, std::nullopt},
        {{Kind::missing, {}, 0}, std::nullopt},
        {{Kind::setAside, "/home/someone/.config/org.ostrel.Ostrel/Ostrel.conf.damaged-2", 0},
         "Ostrel could not use its settings file, so it started with its default settings. The old file is kept at "
         "/home/someone/.config/org.ostrel.Ostrel/Ostrel.conf.damaged-2."},
        {{Kind::keptUnread, {}, EMFILE},
         "Ostrel could not read its settings file /home/someone/.config/org.ostrel.Ostrel/Ostrel.conf (Too many open "
         "files), so it is using its default settings for now. The file is left as it is, and changes made now will "
         "not be saved."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConfigFile::notice(c.start, file), c.notice) << static_cast<int>(c.start.kind);
}

// A start without a window (a command-line action in the background) may be the one that set
// the file aside: its notice waits in the settings for the first window, which shows it once.
TEST(ConfigFile, ANoticeWaitsForTheFirstWindow)
{
    using Kind = IniSettings::Start::Kind;
    const std::filesystem::path file = "/home/someone/.config/org.ostrel.Ostrel/Ostrel.conf";
    const IniSettings::Start setAside{Kind::setAside, "/home/someone/.config/org.ostrel.Ostrel/Ostrel.conf.damaged", 0};
    const IniSettings::Start read{Kind::read, {}, 0};
    const std::optional<std::string> sentence = ConfigFile::notice(setAside, file);
    ASSERT_TRUE(sentence);

    MemorySettings settings;
    EXPECT_EQ(ConfigFile::noticeToShow(settings, setAside, file), sentence) << "the start that set it aside";
    EXPECT_EQ(ConfigFile::noticeToShow(settings, read, file), sentence) << "a later start, the first with a window";
    ConfigFile::shown(settings);
    EXPECT_EQ(ConfigFile::noticeToShow(settings, read, file), std::nullopt) << "once shown";
    EXPECT_FALSE(settings.contains(ConfigFile::pendingKey));

    const IniSettings::Start unread{Kind::keptUnread, {}, EIO};
    EXPECT_EQ(ConfigFile::noticeToShow(settings, unread, file), ConfigFile::notice(unread, file));
    EXPECT_FALSE(settings.contains(ConfigFile::pendingKey)) << "a file left unread is met again at the next start";
}

namespace ostrel {
namespace {

// The notice breaks its lines around the settings file's path, never inside it, at any width
// the path fits; screen readers read the sentence as it was written. It
// answers with the kit's button rather than the desktop's.
TEST(ConfigFile, TheNoticeKeepsThePathWholeAndUsesTheKitsButton)
{
    const QString path = QStringLiteral("/home/someone/.config/org.ostrel.Ostrel/Ostrel.conf");
    const QString sentence = "ostrel: " + path + " could not be read as settings. It was kept as Ostrel.conf.damaged.";
    const std::unique_ptr<QMessageBox> box(ConfigFile::noticeBox(sentence.toStdString(), nullptr));
    const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label));
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name).toStdString(), sentence.toStdString());

    // Widths from the path's own (narrower ones must break it somewhere) to twice it.
    const qreal pathWidth = QFontMetricsF(QTextDocument().defaultFont()).horizontalAdvance(path);
    for (const qreal more : {1.0, 30.0, 90.0, pathWidth}) {
        QTextDocument document;
        const qreal width = pathWidth + 2 * document.documentMargin() + more;
        if (label->textFormat() == Qt::RichText)
            document.setHtml(label->text());
        else
            document.setPlainText(label->text());
        document.setTextWidth(width);
        const QString plain = document.toPlainText();
        // What holds the path together shows nothing.
        ASSERT_EQ(QString(plain).remove(QChar(0x2060)).toStdString(), sentence.toStdString());
        const qsizetype start = plain.indexOf(QChar(u'/'));
        const qsizetype end = plain.indexOf(QStringLiteral(" could"), start);
        ASSERT_GT(end, start);
        // Laid out now, as the label lays it out: a layout not yet made has no lines to look at.
        ASSERT_GT(document.size().height(), 0);
        const QTextLayout* layout = document.firstBlock().layout();
        ASSERT_NE(layout, nullptr);
        ASSERT_GT(layout->lineCount(), 1) << "at " << width << " the sentence fits one line";
        for (int i = 0; i < layout->lineCount(); ++i) {
            const int lineStart = layout->lineAt(i).textStart();
            EXPECT_FALSE(lineStart > start && lineStart < end)
                << "at " << width << " a line starts inside the path: \"" << plain.mid(lineStart, 24).toStdString()
                << "\"";
        }
    }

    EXPECT_GE(label->minimumWidth(), pathWidth) << "the box is made wide enough for the path";

    const QList<QAbstractButton*> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(qobject_cast<QPushButton*>(buttons.front()), nullptr) << "the desktop's bevelled button";
    EXPECT_EQ(buttons.front()->text(), QStringLiteral("OK"));
}

// A path with hyphens in it keeps them on its line: the box is as wide as the path, and no
// line starts after a hyphen. A path too long for any box breaks only after its separators.
TEST(ConfigFile, APathBreaksOnlyAfterItsSeparators)
{
    struct Case {
        const char* name;
        QString path;
    };
    QString deep = QStringLiteral("/home/ana/my-files");
    while (QFontMetricsF(QTextDocument().defaultFont()).horizontalAdvance(deep) < 2 * ConfigFile::widestPathLine)
        deep += QStringLiteral("/old-backups-of-settings");
    const Case cases[] = {
        {"a hyphenated path", QStringLiteral("/home/ana/my-files/org.ostrel-Ostrel/Ostrel.conf")},
        {"a path too long for a box", deep + QStringLiteral("/Ostrel.conf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sentence = "ostrel: " + c.path + " could not be read as settings.";
        const std::unique_ptr<QMessageBox> box(ConfigFile::noticeBox(sentence.toStdString(), nullptr));
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        const qreal pathWidth = QFontMetricsF(label->font()).horizontalAdvance(c.path);
        // From the narrowest the box lets its label be to well beyond the path.
        const qreal least = std::max<qreal>(label->minimumWidth(), 200);
        for (const qreal width : {least, least + 50, least + 170, pathWidth + 40}) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setPlainText(label->text());
            document.setTextWidth(width + 2 * document.documentMargin());
            ASSERT_GT(document.size().height(), 0);
            const QString plain = document.toPlainText();
            const qsizetype start = plain.indexOf(QChar(u'/'));
            const qsizetype end = plain.indexOf(QStringLiteral(" could"), start);
            ASSERT_GT(end, start);
            const QTextLayout* layout = document.firstBlock().layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const int lineStart = layout->lineAt(i).textStart();
                if (lineStart <= start || lineStart >= end)
                    continue;
                EXPECT_EQ(plain.at(lineStart - 1), QChar(u'/'))
                    << "at " << width << " a line starts inside the path, not after a separator: \""
                    << plain.mid(lineStart - 6, 24).toStdString() << "\"";
            }
        }
    }
}

}  // namespace
}  // namespace ostrel
