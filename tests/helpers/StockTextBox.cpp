// A stock Qt text box for the whole-application checks: a read-only QPlainTextEdit holding the
// text given on standard input, in a window titled by its argument (also the box's accessible
// name), so that what a screen reader makes of the transcript can be set beside what it makes of
// Qt's own text box with the same text, under the same Qt and the same reader.

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: stock-text-box TITLE < TEXT\n", stderr);
        return 2;
    }
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        std::fprintf(stderr, "stock-text-box: cannot read standard input: %s\n", qPrintable(input.errorString()));
        return 1;
    }
    const QString title = QString::fromLocal8Bit(argv[1]);
    QPlainTextEdit box;
    box.setWindowTitle(title);
    box.setAccessibleName(title);
    box.setPlainText(QString::fromUtf8(input.readAll()));
    box.setReadOnly(true);
    // Read-only, its caret still moves by keyboard, as the transcript's does.
    box.setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    box.moveCursor(QTextCursor::Start);
    box.resize(900, 600);
    box.show();
    return QApplication::exec();
}
