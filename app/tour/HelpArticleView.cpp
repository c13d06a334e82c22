#include "app/tour/HelpArticleView.h"

#include "app/style/Color.h"
#include "app/style/FontTable.h"
#include "app/style/KitAccessibility.h"
#include "app/style/Symbols.h"
#include "app/style/WholePaths.h"

#include <QAccessibleWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

constexpr int columnWidth = 500;

class HeadingSymbol : public QWidget {
public:
    explicit HeadingSymbol(QString symbol, QWidget* parent = nullptr) : QWidget(parent), symbol_(std::move(symbol))
    {
        setFixedSize(26, 26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), symbol_, Color::brandAccent().resolved(this));
    }

private:
    QString symbol_;
};

// The article is one stop of the keyboard that a screen reader meets as a named panel, whose
// paragraphs it reads out as the page takes the keyboard (a scroll area would be passed over).
QAccessibleInterface* articleAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("ostrel::HelpArticleView"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

}  // namespace

QString HelpArticleView::styled(const QString& paragraph)
{
    const QStringList runs = paragraph.split(QStringLiteral("**"));
    // An odd number of markers leaves a bold run open: not something to guess about.
    // A path such as ~/Library/Messages is kept to one line.
    if (runs.size() % 2 == 0)
        return wholePathsHtml(paragraph);
    QString html;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QString text = wholePathsHtml(runs[i]);
        html += i % 2 == 1 ? QStringLiteral("<b>") + text + QStringLiteral("</b>") : text;
    }
    return html;
}

HelpArticleView::HelpArticleView(HelpArticle article, QWidget* parent) : QScrollArea(parent), article_(std::move(article))
{
    setObjectName(QStringLiteral("helpArticle"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard scrolls the page here: the stop says which article it is.
    installAccessibleFactory(articleAccessible);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(article_.title);
    renewAccessible(this);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(32, 28, 32, 28);
    auto* column = new QVBoxLayout;
    column->setSpacing(16);
    outer->addLayout(column);
    outer->addStretch(1);

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(8);
    headingRow->addWidget(new HeadingSymbol(article_.symbol));
    auto* heading = new QLabel(article_.title);
    heading->setObjectName(QStringLiteral("helpArticleTitle"));
    heading->setFont(ostrel::font(FontRole::helpTitle));
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    heading->setAccessibleName(article_.title);
    headingRow->addWidget(heading, 1);
    headingRow->setContentsMargins(0, 0, 0, 4);
    column->addLayout(headingRow);

    for (const QString& paragraph : article_.paragraphs) {
        auto* text = new QLabel(QStringLiteral("<p style=\"line-height:135%\">") + styled(paragraph) + QStringLiteral("</p>"));
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setFont(ostrel::font(FontRole::body));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setMaximumWidth(columnWidth);
        QString spoken = paragraph;
        text->setAccessibleName(spoken.remove(QStringLiteral("**")));
        column->addWidget(text);
    }
    for (QLabel* label : page->findChildren<QLabel*>())
        label->setMaximumWidth(columnWidth);
    // A copy of what is selected here gives paths as they are written, without the joiners
    // that hold them to a line (a command pasted into a terminal must work). Only a copy of a
    // selection of this article is touched: other text may hold a joiner of its own.
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, [page, clipboard](QClipboard::Mode mode) {
        const QString copied = clipboard->text(mode);
        if (!copied.contains(QChar(0x2060)))
            return;
        for (const QLabel* label : page->findChildren<QLabel*>())
            if (label->hasSelectedText() && label->selectedText() == copied) {
                clipboard->setText(withoutJoiners(copied), mode);
                return;
            }
    });
    setWidget(page);
    viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
}

void HelpArticleView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Color::windowBackground().resolved(this));
    QScrollArea::paintEvent(event);
}

}  // namespace ostrel
