#include "app/shell/ConfigFile.h"

#include "app/style/Color.h"
#include "app/style/HeroButton.h"
#include "app/style/WholePaths.h"

#include <QKeySequence>
#include <QLabel>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QShortcut>

#include <system_error>

#include <algorithm>
#include <cmath>

namespace ostrel {

std::optional<std::string> ConfigFile::notice(const IniSettings::Start& start, const std::filesystem::path& file)
{
    switch (start.kind) {
    case IniSettings::Start::Kind::read:
    case IniSettings::Start::Kind::missing:
        return std::nullopt;
    case IniSettings::Start::Kind::setAside:
        return "Ostrel could not use its settings file, so it started with its default settings. The old file is kept at " +
               start.keptAt.string() + ".";
    case IniSettings::Start::Kind::keptUnread:
        break;
    }
    std::string sentence = "Ostrel could not read its settings file " + file.string();
    if (start.error != 0)
        sentence += " (" + std::generic_category().message(start.error) + ")";
    return sentence +
           ", so it is using its default settings for now. The file is left as it is, and changes made now will not be "
           "saved.";
}

std::optional<std::string> ConfigFile::noticeToShow(Settings& settings, const IniSettings::Start& start,
                                                    const std::filesystem::path& file)
{
    if (std::optional<std::string> now = notice(start, file)) {
        if (start.kind == IniSettings::Start::Kind::setAside)
            settings.setString(pendingKey, *now);
        return now;
    }
    std::optional<std::string> waiting = settings.string(pendingKey);
    if (waiting && waiting->empty())
        return std::nullopt;
    return waiting;
}

void ConfigFile::shown(Settings& settings)
{
    settings.remove(pendingKey);
}

QMessageBox* ConfigFile::noticeBox(const std::string& text, QWidget* parent)
{
    // The settings file's path moves to a line of its own whole rather than break inside: the
    // box is made wide enough for it. A path too long for any box breaks only after its
    // separators, never at a hyphen. The joiners that hold it together are nothing a screen
    // reader should be given: it reads the sentence as written.
    const QString sentence = QString::fromStdString(text);
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ostrel"), sentence, QMessageBox::NoButton,
                                parent);
    box->setTextFormat(Qt::PlainText);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    int widest = 0;
    if (label != nullptr)
        for (const QString& path : pathsIn(sentence))
            widest = std::max(widest, static_cast<int>(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(path))));
    const bool fits = widest <= widestPathLine;
    box->setText(fits ? withWholePaths(sentence) : withPathBreaks(sentence));
    if (label != nullptr) {
        label->setAccessibleName(sentence);
        if (fits && widest > 0)
            label->setMinimumWidth(widest + pathLineSlack);
    }
    // The kit's button, not the desktop's bevelled one.
    auto* ok = new HeroButton(QStringLiteral("OK"), Color::brandAccent());
    box->addButton(ok, QMessageBox::AcceptRole);
    box->setEscapeButton(ok);
    // Return answers it, as it answers the desktop's default button.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* answer = new QShortcut(QKeySequence(key), box);
        QObject::connect(answer, &QShortcut::activated, ok, &QAbstractButton::click);
    }
    return box;
}

void ConfigFile::show(QWidget* window, const std::string& text)
{
    QMessageBox* box = noticeBox(text, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

}  // namespace ostrel
