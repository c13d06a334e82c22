// What the first main window says when the user's settings did not come from their file.

#include "tools/shots/Screen.h"

#include "app/shell/ConfigFile.h"

#include <QMessageBox>

namespace ostrel::shots {

namespace {

// `start` is copied into the function because the box is made later, when the picture is asked
// for.
Screen notice(const char* name, const char* summary, IniSettings::Start start)
{
    return Screen{name, summary, [start](const ShotContext&) -> std::unique_ptr<QWidget> {
                      // A made-up fixed path, so the notice reads the same on whatever machine
                      // takes the picture.
                      const std::filesystem::path file = "/home/someone/.config/org.ostrel.Ostrel/Ostrel.conf";
                      // The box gets no parent, so the returned pointer is its one owner. A start
                      // that yields no notice would give a box with empty text.
                      return std::unique_ptr<QWidget>(
                          ConfigFile::noticeBox(ConfigFile::notice(start, file).value_or(std::string()), nullptr));
                  }};
}

const Registration setAside{notice("settings-set-aside", "the notice for a settings file set aside",
                                   {IniSettings::Start::Kind::setAside,
                                    "/home/someone/.config/org.ostrel.Ostrel/Ostrel.conf.damaged", 0})};
// Here the path is empty and the error number is set, the reverse of the picture above.
const Registration keptUnread{notice("settings-kept-unread", "the notice for a settings file that could not be read",
                                     {IniSettings::Start::Kind::keptUnread, {}, EIO})};

}  // namespace

}  // namespace ostrel::shots
