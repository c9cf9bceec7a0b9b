// The configuration writer: Settings into kor.cfg, in its commented layout.
#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"

// The whole text of kor.cfg for a configuration: CR LF after every line,
// nothing after the last. Lower-cases the extension of every FileType it
// writes, in place.
std::string ComposeConfig(SettingsRecord& settings);

// The host path of the kor.cfg that a save writes: kor.cfg of the current
// directory (found without regard to case) with its symbolic links
// followed. error is 0, or the errno of a link that cannot be followed, and
// then the path is kor.cfg's own.
std::string ConfigTargetPath(int& error);

// Whether a line is one the writer writes besides the settings: an empty
// line or a line of one of its boxes.
bool IsWriterLine(std::string_view line);

// Writes kor.cfg for Settings into the current directory without ever
// destroying the old file: the text goes to a new file beside it, which is
// synced and then renamed over it. An existing file keeps its name (a KOR.CFG
// stays KOR.CFG) and its permission bits; a symbolic link stays and the file
// it points to is replaced. On any failure the new file is removed, the old
// one stays as it was, and the program ends through RunError with the errno
// (ErrDiskFull for a full disk). Where the directory refuses the new file
// (no write permission) but an existing kor.cfg may be written, and where
// kor.cfg has more than one name (hard links, which a rename would split),
// the file is rewritten in place instead: same inode, owner, mode and links,
// the room for a longer text reserved first, synced, and a failure reported
// the same way. Refuses likewise, with that errno, when
// the last LoadConfig found a kor.cfg it could not open.
void WriteConfigFile();

// Writes kor.cfg and ends the program through the closing screen.
[[noreturn]] void SaveConfig();

// The steps of writing kor.cfg, for tests that make one of them fail.
enum class SaveStep { None, Create, Write, Sync, Close, Rename };

// Set only by tests: the step of WriteConfigFile that fails, with the errno
// it fails with.
struct SaveFailure {
    SaveStep Step = SaveStep::None;
    int Error = 0;
};
extern SaveFailure InjectedSaveFailure;
