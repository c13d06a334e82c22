/*
 * Adds the font files of one folder through a callback, at most once per instance, and builds the
 * bold brand face by family name. The shared instance has to register its fonts before anything
 * asks for the face, because the first answer on whether the family exists is kept.
 */
#include "app/style/BrandFont.h"

#include "ostrelkit/prompts/PromptLibrary.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

namespace ostrel {

BrandFont::BrandFont(QString folder, AddFonts addFonts)
    : folder_(std::move(folder)), addFonts_(std::move(addFonts))
{
}

void BrandFont::registerFonts()
{
    if (didRegister_)
        return;
    // Set first, so that a call that finds nothing is not retried.
    didRegister_ = true;
    const QDir dir(folder_);
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name))
        files << dir.absoluteFilePath(name);
    if (files.isEmpty())
        return;
    addFonts_(files);
}

BrandFont& BrandFont::application()
{
    static BrandFont instance(
        QString::fromStdString((PromptLibrary::installedResourceFolder() / "fonts").string()),
        [](const QStringList& files) {
            for (const QString& file : files)
                QFontDatabase::addApplicationFont(file);
        });
    return instance;
}

bool BrandFont::faceInstalled()
{
    // Looked up once for the process: a family added after the first call still counts as missing,
    // and face() stays with the desktop's font.
    static const bool installed = QFontDatabase::hasFamily(QString::fromLatin1(family));
    return installed;
}

QFont BrandFont::face(int pixelSize)
{
    QFont result = faceInstalled() ? QFont(QString::fromLatin1(family)) : QGuiApplication::font();
    result.setPixelSize(pixelSize);
    result.setWeight(QFont::Bold);
    return result;
}

}  // namespace ostrel
