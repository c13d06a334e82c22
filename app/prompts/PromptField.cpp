#include "app/prompts/PromptField.h"

#include "app/prompts/PromptCap.h"
#include "app/prompts/PromptFieldLayout.h"
#include "app/style/Color.h"
#include "app/style/FontTable.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace ostrel {
namespace {

constexpr qreal cornerRadius = 8;
constexpr qreal focusedBorder = 2;
constexpr qreal restingBorder = 0.5;
constexpr double focusedBorderOpacity = 0.7;
constexpr double placeholderOpacity = 0.8;
constexpr int insetX = 5;
constexpr int insetY = 8;

QString fromDocument(QString raw)
{
    // Paragraph separators are the document's line breaks; the text itself is kept as is
    // (a no-break space stays one).
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return raw;
}

}  // namespace

PromptField::PromptField(QString placeholder, QWidget* parent)
    : QPlainTextEdit(parent), beep([] { QApplication::beep(); }), placeholder_(std::move(placeholder))
{
    // A document of the field's own, laid out by the field's layout, on the viewport as the
    // document the editor makes for itself is.
    auto* paragraphs = new QTextDocument(this);
    auto* lines = new PromptFieldLayout(paragraphs);
    paragraphs->setDocumentLayout(lines);
    setDocument(paragraphs);
    lines->setPaintDevice(viewport());
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFont(ostrel::font(FontRole::body));
    document()->setDefaultFont(font());
    setViewportMargins(insetX, insetY, insetX, insetY);
    document()->setDocumentMargin(0);
    setAccessibleName(placeholder_);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    applyColors();
    connect(paragraphs, &QTextDocument::contentsChange, this, [this] { characters_.reset(); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_ && onTextEdited)
            onTextEdited(text());
        viewport()->update();
    });
    // Handing the editor a document of our own leaves a step of that set-up in its history:
    // a field nobody has typed in has nothing to undo.
    document()->clearUndoRedoStacks();
}

QString PromptField::text() const
{
    return fromDocument(document()->toRawText());
}

size_t PromptField::characters() const
{
    if (!characters_)
        characters_ = PromptCap::count(text());
    return *characters_;
}

void PromptField::setText(const QString& text)
{
    if (text == this->text())
        return;
    settingText_ = true;
    setPlainText(text);
    settingText_ = false;
    document()->clearUndoRedoStacks();
    viewport()->update();
}

// ---- The cap

bool PromptField::admits(const QTextCursor& cursor, const QString& inserted)
{
    const PromptCap::Decision decision = PromptCap::decide(characters(), fromDocument(cursor.selectedText()), inserted);
    if (decision.accepted)
        return true;
    if (beep)
        beep();
    if (decision.fitting > 0)
        insertFitting(inserted.left(decision.fitting));
    return false;
}

void PromptField::insertFitting(const QString& inserted)
{
    // One edit through the ordinary insertion, undone like anything typed; an edit block of
    // its own, so that it never merges with the insertion before it.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(inserted);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool PromptField::admitsDeletion(QKeyEvent* event)
{
    // Deleting is checked only while a text set from outside is over the limit, where a
    // deletion that leaves it over is refused like any other change.
    if (document()->characterCount() - 1 <= static_cast<int>(PromptCap::limit))
        return true;
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        using Move = QTextCursor::MoveOperation;
        std::optional<Move> move;
        if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Delete)
            move = Move::NextCharacter;
        else if (event->matches(QKeySequence::DeleteEndOfWord))
            move = Move::EndOfWord;
        else if (event->matches(QKeySequence::DeleteStartOfWord))
            move = Move::StartOfWord;
        else if (event->matches(QKeySequence::DeleteEndOfLine))
            move = Move::EndOfBlock;
        else if (event->key() == Qt::Key_Backspace)
            move = Move::PreviousCharacter;
        if (!move)
            return true;
        cursor.movePosition(*move, QTextCursor::KeepAnchor);
    } else if (!(event->matches(QKeySequence::Delete) || event->matches(QKeySequence::Cut) ||
                 event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteEndOfWord) ||
                 event->matches(QKeySequence::DeleteStartOfWord))) {
        return true;
    }
    return admits(cursor, QString());
}

void PromptField::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier && onCancel) {
        onCancel();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (modifiers & Qt::ControlModifier) {
            event->ignore();  // the window's command
            return;
        }
        // Shift+Return too makes a new line, never a line separator inside the paragraph.
        if (admits(textCursor(), QStringLiteral("\n"))) {
            textCursor().insertBlock();
            ensureCursorVisible();
        }
        return;
    }
    if (!admitsDeletion(event))
        return;
    const QString typed = event->text();
    const bool inserts = !typed.isEmpty() && typed.at(0).isPrint() &&
                         !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                         !isReadOnly();
    if (inserts && !admits(textCursor(), typed))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void PromptField::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (commit.isEmpty() && event->replacementLength() == 0) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QTextCursor replaced = textCursor();
    if (event->replacementLength() > 0) {
        const int start = replaced.position() + event->replacementStart();
        replaced.setPosition(start);
        replaced.setPosition(start + event->replacementLength(), QTextCursor::KeepAnchor);
    }
    const PromptCap::Decision decision =
        PromptCap::decide(characters(), fromDocument(replaced.selectedText()), commit);
    if (decision.accepted) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    if (beep)
        beep();
    if (decision.fitting == 0 && event->replacementLength() > 0) {
        // Nothing fits and the replaced range would shrink the text: keep the text, end
        // the composition.
        QInputMethodEvent ended(QString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&ended);
        return;
    }
    QInputMethodEvent cut(event->preeditString(), event->attributes());
    cut.setCommitString(commit.left(decision.fitting), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

void PromptField::insertFromMimeData(const QMimeData* source)
{
    if (source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    if (!admits(textCursor(), source->text()))
        return;
    // The document merges adjacent insertions into one undo step: each paste is an edit
    // block of its own, so that one undo takes back exactly the last paste.
    QTextCursor block = textCursor();
    block.beginEditBlock();
    QPlainTextEdit::insertFromMimeData(source);
    block.endEditBlock();
}

// ---- Focus

void PromptField::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    update();
}

void PromptField::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    update();
    // A context menu or a popup of the field's own does not end editing.
    if (event->reason() != Qt::PopupFocusReason && onEndEditing)
        onEndEditing();
}

void PromptField::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    if (!wantsInitialFocus_)
        return;
    wantsInitialFocus_ = false;
    // On the next turn, once the window has finished placing the field.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

// ---- Drawing

void PromptField::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void PromptField::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Text, Color::textPrimary().resolved(this));
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Highlight, Color::rowSelectionBorder().resolved(this));
    colors.setColor(QPalette::HighlightedText, Color::textPrimary().resolved(this));
    if (colors != palette())
        setPalette(colors);
}

bool PromptField::event(QEvent* event)
{
    // The field's own shape and border are drawn on the field itself, around the viewport,
    // which draws the text over it without a background of its own.
    if (event->type() != QEvent::Paint)
        return QPlainTextEdit::event(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    const qreal width = focused ? focusedBorder : restingBorder;
    const QRectF shape = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QColor border = focused ? Color::brandAccent().resolved(this) : Color::panelBorder().resolved(this);
    if (focused)
        border.setAlphaF(static_cast<float>(focusedBorderOpacity));
    painter.setPen(QPen(border, width));
    painter.setBrush(Color::paperSheet().resolved(this));
    painter.drawRoundedRect(shape, cornerRadius, cornerRadius);
    return true;
}

void PromptField::paintEvent(QPaintEvent* event)
{
    applyColors();
    if (document()->isEmpty()) {
        QPainter painter(viewport());
        painter.setFont(font());
        QColor color = Color::textSecondary().resolved(this);
        color.setAlphaF(static_cast<float>(color.alphaF() * placeholderOpacity));
        painter.setPen(color);
        const QRectF line(contentOffset(), QSizeF(viewport()->width(), fontMetrics().height()));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, placeholder_);
    }
    if (!drawsStandIns(event->rect()))
        QPlainTextEdit::paintEvent(event);
}

}  // namespace ostrel
