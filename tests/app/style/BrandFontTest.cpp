/*
 * Checks that BrandFont hands a folder's .ttf files to its registering function at most once, and
 * that font roles give the expected sizes and weights. The function passed in only records its
 * calls, so the files need no real font data.
 */
#include "app/style/BrandFont.h"
#include "app/style/FontTable.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ostrel;

TEST(BrandFont, RegistersTheFolderTopLevelTtfFilesOnceInOneCall)
{
    test::TempDir dir;
    for (const char* name : {"b.ttf", "a.ttf", "c.otf", "notes.txt"})
        test::writeFile(dir / name, std::string("x"));
    std::filesystem::create_directory(dir / "sub");
    test::writeFile(dir / "sub" / "d.ttf", std::string("x"));

    std::vector<QStringList> calls;
    BrandFont fonts(QString::fromStdString(dir.path().string()), [&calls](const QStringList& files) { calls.push_back(files); });
    fonts.registerFonts();
    fonts.registerFonts();
    // The second registerFonts() adds no call. The files were written b first, so a before b shows
    // that the list is sorted.
    ASSERT_EQ(calls.size(), 1U);
    ASSERT_EQ(calls[0].size(), 2);
    EXPECT_TRUE(calls[0][0].endsWith(QLatin1String("/a.ttf"))) << calls[0][0].toStdString();
    EXPECT_TRUE(calls[0][1].endsWith(QLatin1String("/b.ttf"))) << calls[0][1].toStdString();
}

TEST(BrandFont, AFolderWithoutFontsRegistersNothingAndIsNotLookedAtAgain)
{
    test::TempDir dir;
    int calls = 0;
    BrandFont fonts(QString::fromStdString(dir.path().string()), [&calls](const QStringList&) { ++calls; });
    fonts.registerFonts();
    // A second look at the folder would find this file and raise the count.
    test::writeFile(dir / "late.ttf", std::string("x"));
    fonts.registerFonts();
    EXPECT_EQ(calls, 0);

    BrandFont missing(QStringLiteral("/nonexistent/fonts"), [&calls](const QStringList&) { ++calls; });
    missing.registerFonts();
    EXPECT_EQ(calls, 0);
}

TEST(BrandFont, TheBrandTitleIsManropeBoldOrTheUiFont)
{
    const QFont title = font(FontRole::brandTitle);
    EXPECT_EQ(title.pixelSize(), 23);
    EXPECT_EQ(title.weight(), QFont::Bold);
    // The family depends on whether the face is installed; size and weight hold either way.
    if (BrandFont::faceInstalled()) {
        EXPECT_EQ(title.family(), QStringLiteral("Manrope"));
    }
    EXPECT_EQ(font(FontRole::segmentLabel).pixelSize(), 12);
    EXPECT_EQ(font(FontRole::keyCap).weight(), QFont::Medium);
}
