#pragma once

// The application's own font files and the brand face: the files in <datadir>/fonts are
// added for this process once, and the brand face is looked up by family name.

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

namespace ostrel {

class BrandFont {
public:
    // Adds a list of font files for this process; the result is not looked at.
    using AddFonts = std::function<void(const QStringList& files)>;

    BrandFont(QString folder, AddFonts addFonts);

    // Adds every "*.ttf" directly in the folder, in one call, the first time only: a later
    // call does nothing, also when the first found no file. An empty folder adds nothing.
    void registerFonts();

    // The instance of the installed <datadir>/fonts folder, adding through QFontDatabase.
    static BrandFont& application();

    // The brand face (Manrope Bold) at `pixelSize`, or the desktop's UI font in bold at that
    // size when the face is not installed.
    static QFont face(int pixelSize);
    static bool faceInstalled();
    static constexpr const char* family = "Manrope";

private:
    QString folder_;
    AddFonts addFonts_;
    bool didRegister_ = false;
};

}  // namespace ostrel
