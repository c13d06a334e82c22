#include "app/platform/linux/QtFileChooser.h"

#include "app/platform/QtStrings.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace ostrel {

namespace {

// Qt's own widgets, never a native dialog through Qt: the desktop's panels are asked through
// its portal before this one, and this one has room for the new-folder panel's message and
// labels and is reachable by the accessibility tree.
void prepare(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setWindowModality(Qt::WindowModal);
}

std::optional<std::filesystem::path> run(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    return std::filesystem::path(chosen.front().toStdString());
}

}  // namespace

std::optional<std::filesystem::path> QtFileChooser::chooseSaveFile(const std::string& name, const std::string& extension)
{
    SaveRequest request;
    request.name = name;
    request.filter.pattern = extension.empty() ? std::string("*.txt") : "*." + extension;
    if (extension.empty())
        request.filter.mimeType = "text/plain";
    return chooseSaveLocation(request);
}

std::optional<std::filesystem::path> QtFileChooser::chooseSaveLocation(const SaveRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    prepare(dialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.title.empty())
        dialog.setWindowTitle(qtString(request.title));
    if (!request.folder.empty())
        dialog.setDirectory(qtString(request.folder.string()));
    if (!request.filter.mimeType.empty())
        dialog.setMimeTypeFilters({qtString(request.filter.mimeType)});
    else if (!request.filter.pattern.empty())
        dialog.setNameFilter(qtString(request.filter.pattern));
    const std::string& pattern = request.filter.pattern;
    if (pattern.starts_with("*."))
        dialog.setDefaultSuffix(qtString(pattern.substr(2)));
    dialog.selectFile(qtString(request.name));
    return run(dialog);
}

std::optional<std::filesystem::path> QtFileChooser::chooseNewFolder(const NewFolder& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    prepare(dialog);
    // A name that is not there yet: the run makes the folder. Choosing one that exists adds
    // the files to it, never replacing what is inside.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setWindowTitle(qtString(request.title));
    dialog.setLabelText(QFileDialog::FileName, qtString(request.nameLabel));
    dialog.setLabelText(QFileDialog::Accept, qtString(request.prompt));
    if (request.startIn)
        dialog.setDirectory(qtString(request.startIn->string()));
    dialog.selectFile(qtString(request.proposedName));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* message = new QLabel(qtString(request.message));
        message->setWordWrap(true);
        // Under the rows the dialog lays out itself.
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return run(dialog);
}

std::optional<std::filesystem::path> QtFileChooser::chooseOpenFile(const OpenRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(qtString(request.title));
    if (!request.folder.empty())
        dialog.setDirectory(qtString(request.folder.string()));
    // Qt's dialog goes by names alone; its patterns match in any case.
    if (!request.extensions.empty()) {
        QStringList patterns;
        for (const std::string& extension : request.extensions)
            patterns << QStringLiteral("*.") + qtString(extension);
        dialog.setNameFilter(qtString(request.filterName) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                             QStringLiteral(")"));
    }
    return run(dialog);
}

}  // namespace ostrel
