#include "app/style/Symbols.h"

#include "app/style/SymbolDrawings.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <atomic>
#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

namespace ostrel::Symbols {

namespace {

// Our own drawings, 20 × 20, one colour: the painter tints them. The marks are a disc with
// a shape cut out of it (even-odd fill); they stand for a provider without copying its logo.
// Angle brackets with a slash between them: the raw text of the transcript.
constexpr const char* codeSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
<path d="M6.5 5 L2 10 L6.5 15 M13.5 5 L18 10 L13.5 15 M11.5 3.5 L8.5 16.5" fill="none" stroke="black" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";

constexpr const char* sparklesSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
<path d="M8 2 Q9 8 15 9.5 Q9 11 8 17 Q7 11 1 9.5 Q7 8 8 2 Z"/>
<path d="M15.5 1 Q16 3.5 18.5 4 Q16 4.5 15.5 7 Q15 4.5 12.5 4 Q15 3.5 15.5 1 Z"/>
<path d="M16 13 Q16.4 14.6 18 15 Q16.4 15.4 16 17 Q15.6 15.4 14 15 Q15.6 14.6 16 13 Z"/>
</svg>)";

// A ring with an "i" in it: the desktop's fonts have no circled letter, and the theme's
// "about" icon is not this shape in every theme.
constexpr const char* infoCircleSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
<path fill-rule="evenodd" d="M10 1 A9 9 0 1 1 9.99 1 Z M10 2.6 A7.4 7.4 0 1 0 10.01 2.6 Z"/>
<circle cx="10" cy="6.1" r="1.2"/>
<path d="M8.3 8.6 H10.9 V13.9 H12 V15.2 H8 V13.9 H9.2 V9.9 H8.3 Z"/>
</svg>)";

// A lightning bolt: the theme has none (its "performance" icon is a gauge).
constexpr const char* boltSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
<path d="M11.6 1 L3.6 11.3 H9.3 L8.2 19 L16.4 8.5 H10.6 Z" stroke="black" stroke-width="0.8" stroke-linejoin="round"/>
</svg>)";

constexpr const char* markOpenAISvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
<path fill-rule="evenodd" d="M10 0.5 A9.5 9.5 0 1 1 9.99 0.5 Z
M10 4.5 A5.5 5.5 0 1 0 10.01 4.5 Z M10 6.7 A3.3 3.3 0 1 1 9.99 6.7 Z"/>
</svg>)";

constexpr const char* markClaudeSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
<path fill-rule="evenodd" d="M10 0.5 A9.5 9.5 0 1 1 9.99 0.5 Z
M13.889 6.111 A5.5 5.5 0 1 0 13.889 13.889 L12.333 12.333 A3.3 3.3 0 1 1 12.333 7.667 Z"/>
</svg>)";

constexpr const char* markGeminiSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
<path fill-rule="evenodd" d="M10 0.5 A9.5 9.5 0 1 1 9.99 0.5 Z
M7 7 A3 3 0 1 0 7.01 7 Z M13 7 A3 3 0 1 0 13.01 7 Z"/>
</svg>)";

// Without a desktop theme (the offscreen platform, a bare session) Qt knows neither a
// theme nor where themes live: look in Adwaita under the XDG data folders. Checked at every
// use rather than once, so that whatever view paints first, and whatever reset the theme
// since, finds the icons.
void ensureIconTheme()
{
    static const QStringList folders = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QLatin1String("hicolor"))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : folders) {
        if (!paths.contains(folder))
            paths << folder;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("Adwaita"));
}

QImage tinted(QImage image, const QColor& color)
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// The symbol drawn at `pixels` a side in `color`: a theme icon looked up or an SVG parsed,
// then rendered and tinted. Done at every paint, this took a repaint of the page header's
// segments several milliseconds.
QImage rendered(const Entry& found, int pixels, const QColor& color)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (found.draw != nullptr) {
        QPainter drawing(&image);
        drawing.setRenderHint(QPainter::Antialiasing);
        found.draw(drawing, QRectF(0, 0, pixels, pixels), color);
        return image;
    }
    if (found.themeIcon != nullptr) {
        image = icon(QLatin1String(found.name))
                    .pixmap(QSize(pixels, pixels))
                    .toImage()
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        QSvgRenderer renderer(QByteArray(found.svg));
        QPainter svgPainter(&image);
        svgPainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&svgPainter, QRectF(0, 0, pixels, pixels));
    }
    return tinted(std::move(image), color);
}

std::atomic<std::size_t> renders{0};

// The symbols drawn lately, by name, size, colour and icon theme, so that a repaint draws
// a kept image. Views paint from more than one thread (pictures, documents), hence the lock.
class Kept {
public:
    QImage find(const QString& key)
    {
        const std::lock_guard lock(mutex_);
        const auto found = index_.find(key);
        if (found == index_.end())
            return {};
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }

    void keep(const QString& key, const QImage& image)
    {
        const std::lock_guard lock(mutex_);
        if (index_.contains(key))
            return;
        order_.emplace_front(key, image);
        index_.emplace(key, order_.begin());
        bytes_ += image.sizeInBytes();
        while (bytes_ > budget && order_.size() > 1) {
            bytes_ -= order_.back().second.sizeInBytes();
            index_.erase(order_.back().first);
            order_.pop_back();
        }
    }

private:
    static constexpr qsizetype budget = 4 * 1024 * 1024;
    std::mutex mutex_;
    std::list<std::pair<QString, QImage>> order_;
    std::unordered_map<QString, std::list<std::pair<QString, QImage>>::iterator> index_;
    qsizetype bytes_ = 0;
};

Kept& kept()
{
    static Kept symbols;
    return symbols;
}

}  // namespace

std::size_t renderCount()
{
    return renders.load();
}

const std::vector<Entry>& table()
{
    static const std::vector<Entry> entries = {
        {sparkles, nullptr, sparklesSvg},
        {markOpenAI, nullptr, markOpenAISvg},
        {markClaude, nullptr, markClaudeSvg},
        {markGemini, nullptr, markGeminiSvg},
        {chevronDown, nullptr, nullptr, SymbolDrawings::chevronDown},
        {"chevron.up", nullptr, nullptr, SymbolDrawings::chevronUp},
        {"chevron.left", nullptr, nullptr, SymbolDrawings::chevronLeft},
        {"chevron.right", nullptr, nullptr, SymbolDrawings::chevronRight},
        {"doc.on.doc", "edit-copy-symbolic", nullptr},
        {"square.and.arrow.down", "document-save-symbolic", nullptr},
        {"square.and.arrow.up", "document-send-symbolic", nullptr},
        {"magnifyingglass", "system-search-symbolic", nullptr},
        {"xmark", nullptr, nullptr, SymbolDrawings::xmark},
        {"xmark.circle.fill", nullptr, nullptr, SymbolDrawings::xmarkCircleFill},
        {"checkmark", "object-select-symbolic", nullptr},
        {"exclamationmark.triangle", "dialog-warning-symbolic", nullptr},
        {"info.circle", nullptr, infoCircleSvg},
        {"questionmark.circle", "dialog-question-symbolic", nullptr},
        {"lightbulb", "dialog-information-symbolic", nullptr},
        {"lock", "changes-prevent-symbolic", nullptr},
        {"lock.open", "changes-allow-symbolic", nullptr},
        {"gearshape", "emblem-system-symbolic", nullptr},
        {"calendar", "x-office-calendar-symbolic", nullptr},
        {"person.crop.circle", "avatar-default-symbolic", nullptr},
        {"eye", "view-reveal-symbolic", nullptr},
        {"eye.slash", "view-conceal-symbolic", nullptr},
        {"plus", "list-add-symbolic", nullptr},
        {"trash", "user-trash-symbolic", nullptr},
        {"folder", "folder-symbolic", nullptr},
        {"arrow.uturn.backward", "edit-undo-symbolic", nullptr},
        {"sidebar.left", "sidebar-show-symbolic", nullptr},
        // The page's toolbar.
        {"sidebar.trailing", "sidebar-show-right-symbolic", nullptr},
        {"chevron.left.forwardslash.chevron.right", nullptr, codeSvg},
        {"star", "starred-symbolic", nullptr},
        {"message", "chat-message-new-symbolic", nullptr},
        // The page: its status marks, the find bar, the refresh button and the date badge.
        {"text.bubble", nullptr, nullptr, SymbolDrawings::textBubble},
        {"arrow.clockwise", nullptr, nullptr, SymbolDrawings::arrowClockwise},
        {"text.cursor", nullptr, nullptr, SymbolDrawings::textCursor},
        {"calendar.badge.exclamationmark", nullptr, nullptr, SymbolDrawings::calendarBadgeExclamationmark},
        // Quick Copy's status line and main button.
        {"exclamationmark.circle.fill", nullptr, nullptr, SymbolDrawings::exclamationmarkCircleFill},
        {"exclamationmark.circle", nullptr, nullptr, SymbolDrawings::exclamationmarkCircle},
        {"exclamationmark.shield.fill", nullptr, nullptr, SymbolDrawings::exclamationmarkShieldFill},
        {"checkmark.shield.fill", nullptr, nullptr, SymbolDrawings::checkmarkShieldFill},
        {"checkmark.circle.fill", nullptr, nullptr, SymbolDrawings::checkmarkCircleFill},
        {"hourglass", nullptr, nullptr, SymbolDrawings::hourglass},
        {"arrow.up.forward.app", "go-jump-symbolic", nullptr},
        {"keyboard", "input-keyboard-symbolic", nullptr},
        // Settings tabs and rows, and the Export All sheet.
        {"text.justify.left", "format-justify-left-symbolic", nullptr},
        {"text.quote", "insert-text-symbolic", nullptr},
        {"key", "dialog-password-symbolic", nullptr},
        {"person.text.rectangle", nullptr, nullptr, SymbolDrawings::personTextRectangle},
        {"creditcard", "auth-smartcard-symbolic", nullptr},
        {"bitcoinsign.circle", nullptr, nullptr, SymbolDrawings::bitcoinsignCircle},
        {"key.horizontal", nullptr, nullptr, SymbolDrawings::keyHorizontal},
        {"lock.rectangle", "changes-prevent-symbolic", nullptr},
        {"building.columns", nullptr, nullptr, SymbolDrawings::buildingColumns},
        {"person.crop.rectangle", nullptr, nullptr, SymbolDrawings::personCropRectangle},
        {"lifepreserver", "help-browser-symbolic", nullptr},
        {"phone", "call-start-symbolic", nullptr},
        {"envelope", "mail-unread-symbolic", nullptr},
        {"mappin.and.ellipse", "mark-location-symbolic", nullptr},
        {"number.circle", "input-dialpad-symbolic", nullptr},
        {"theatermasks", "face-glasses-symbolic", nullptr},
        {"checkmark.seal", "emblem-ok-symbolic", nullptr},
        {"text.append", "format-indent-more-symbolic", nullptr},
        {"doc.plaintext", nullptr, nullptr, SymbolDrawings::docPlaintext},
        {"doc", "x-office-document-symbolic", nullptr},
        {"tablecells", "view-grid-symbolic", nullptr},
        {"tablecells.fill", nullptr, nullptr, SymbolDrawings::tablecellsFill},
        {"doc.richtext", nullptr, nullptr, SymbolDrawings::docRichtext},
        {"curlybraces", nullptr, nullptr, SymbolDrawings::curlybraces},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic", nullptr},
        // The help articles and What's New.
        {"lock.shield", nullptr, nullptr, SymbolDrawings::lockShield},
        {"ruler", "zoom-fit-best-symbolic", nullptr},
        {"bolt", nullptr, boltSvg},
        {"macwindow", "window-new-symbolic", nullptr},
        {"chart.bar.xaxis", "x-office-presentation-symbolic", nullptr},
        // The action bar (the Save hero, the empty prompt menu, Export All) and the help.
        {"arrow.down.doc", "document-save-as-symbolic", nullptr},
        {"text.badge.plus", "document-new-symbolic", nullptr},
        {"square.stack.3d.down.right", "folder-download-symbolic", nullptr},
        // The sensitive-data warning's emblem.
        {"shield", "security-high-symbolic", nullptr},
        // The setup pages: the devices, the terms, the privacy line and the ask-first cards.
        {"icloud", "weather-overcast-symbolic", nullptr},
        {"iphone", "phone-symbolic", nullptr},
        {"laptopcomputer", "computer-symbolic", nullptr},
        {"doc.text", "text-x-generic-symbolic", nullptr},
        {"text.alignleft", "format-justify-left-symbolic", nullptr},
        {"waveform", "audio-volume-high-symbolic", nullptr},
        {"pencil.line", "document-edit-symbolic", nullptr},
        {"lock.fill", "changes-prevent-symbolic", nullptr},
    };
    return entries;
}

std::optional<Entry> entry(const QString& name)
{
    for (const Entry& candidate : table()) {
        if (name == QLatin1String(candidate.name))
            return candidate;
    }
    return std::nullopt;
}

QIcon icon(const QString& name)
{
    const auto found = entry(name);
    if (!found)
        return {};
    if (found->draw != nullptr)
        return icon(name, Qt::black);
    if (found->themeIcon != nullptr) {
        ensureIconTheme();
        return QIcon::fromTheme(QString::fromLatin1(found->themeIcon));
    }
    QSvgRenderer renderer(QByteArray(found->svg));
    QIcon result;
    for (const int size : {16, 20, 32, 40, 64}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        result.addPixmap(QPixmap::fromImage(image));
    }
    return result;
}

QIcon icon(const QString& name, const QColor& color)
{
    const auto found = entry(name);
    if (!found)
        return {};
    QIcon result;
    for (const int size : {16, 20, 32, 40, 64})
        result.addPixmap(QPixmap::fromImage(rendered(*found, size, color)));
    return result;
}

void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    const auto found = entry(name);
    if (!found || rect.isEmpty())
        return;
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const int pixels = std::max(1, static_cast<int>(std::ceil(side * ratio)));
    // Before the theme's name goes into the key: the first use may set it.
    if (found->themeIcon != nullptr)
        ensureIconTheme();
    const QString key = QStringLiteral("%1:%2:%3:%4")
                            .arg(QLatin1String(found->name))
                            .arg(pixels)
                            .arg(color.rgba(), 0, 16)
                            .arg(found->themeIcon != nullptr ? QIcon::themeName() : QString());
    QImage image = kept().find(key);
    if (image.isNull()) {
        image = rendered(*found, pixels, color);
        ++renders;
        kept().keep(key, image);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, image);
    painter.restore();
}

}  // namespace ostrel::Symbols
