#pragma once

// Where the user wants a file saved, or a new folder made: the choice of a save panel; and
// which existing file the user wants read. A panel of the desktop's answers later, over its
// bus: the ask… forms take the answer in a callback on the main thread.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileChooser {
public:
    // How the panel that names a new folder is dressed.
    struct NewFolder {
        std::string title;         // the window's title
        std::string nameLabel;     // the label of the name field
        std::string proposedName;  // the name the field starts with
        std::string prompt;        // the default button's text
        std::string message;       // the line above the browser
        std::optional<std::filesystem::path> startIn;  // none: the panel's own default
    };

    // The one kind of file a save panel offers: by MIME type, or by a name pattern for a
    // kind the desktop has no type for.
    struct Filter {
        std::string mimeType;  // "application/pdf"; empty: the desktop has no type for it
        std::string pattern;   // "*.pdf": offered when there is no type, and the extension

        bool operator==(const Filter&) const = default;
    };

    // A save panel's question: the proposed name, the folder it opens in, its filter and the
    // panel's title, which names the command that opened it.
    struct SaveRequest {
        std::string name;
        std::filesystem::path folder;  // empty: the panel's own choice
        Filter filter;
        std::string title;  // "Export"

        bool operator==(const SaveRequest&) const = default;
    };

    // An open panel's question: its title, the folder it opens in and the kind of file it
    // offers, named, by MIME type and by extension. A file of any of the types, or whose name
    // ends in one of the extensions in any case ("BOOK.VCF"), is offered.
    struct OpenRequest {
        std::string title;
        std::filesystem::path folder;  // empty: the panel's own choice
        std::string filterName;        // "Contact cards"
        std::vector<std::string> mimeTypes;   // "text/vcard"
        std::vector<std::string> extensions;  // "vcf", without the dot

        bool operator==(const OpenRequest&) const = default;
    };

    // The user's choice; nothing when the user cancels.
    using Answer = std::function<void(std::optional<std::filesystem::path>)>;

    virtual ~FileChooser() = default;
    // The location for a file proposed as `name`, of the type with extension `extension`
    // (empty: plain text); nothing when the user cancels.
    virtual std::optional<std::filesystem::path> chooseSaveFile(const std::string& name,
                                                                const std::string& extension) = 0;
    // The same with a start folder and a filter; a chooser that cannot show them asks the
    // plain question.
    virtual std::optional<std::filesystem::path> chooseSaveLocation(const SaveRequest& request)
    {
        const std::string& pattern = request.filter.pattern;
        return chooseSaveFile(request.name, pattern.starts_with("*.") ? pattern.substr(2) : std::string());
    }
    // The path of a new folder, named in the panel `request` describes (the folder is not
    // made here); nothing when the user cancels. The panel may create folders on the way.
    virtual std::optional<std::filesystem::path> chooseNewFolder(const NewFolder& request) = 0;
    // An existing file the user picks in an open panel; nothing when the user cancels, or
    // when the chooser has no open panel.
    virtual std::optional<std::filesystem::path> chooseOpenFile(const OpenRequest& request)
    {
        (void)request;
        return std::nullopt;
    }

    // The same questions answered in `answer`, at once or once the user has chosen; a chooser
    // that is destroyed first never answers, nor does one asked again before it answered (the
    // later question takes the earlier one's place). A panel that answers at once needs only
    // the choose… forms.
    virtual void askSaveLocation(const SaveRequest& request, Answer answer) { answer(chooseSaveLocation(request)); }
    virtual void askNewFolder(const NewFolder& request, Answer answer) { answer(chooseNewFolder(request)); }
    virtual void askOpenFile(const OpenRequest& request, Answer answer) { answer(chooseOpenFile(request)); }
};

}  // namespace ostrel
