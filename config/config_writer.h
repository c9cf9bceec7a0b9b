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
// one stays as it was, and the save ends through RunError with the errno
// (ErrDiskFull for a full disk): the verbs end there, the screen tells the
// sysop and goes on. While the new file exists it is registered for the
// signal handlers, which remove it. Where the directory refuses the new file
// (no write permission) but an existing kor.cfg may be written, and where
// kor.cfg has more than one name (hard links, which a rename would split),
// the file is rewritten in place instead: same inode, owner, mode and links,
// the room for a longer text reserved first, the old text put back over a
// write that fails part-way, synced, and a failure reported the same way.
// Refuses likewise, with that errno, when
// the last LoadConfig found a kor.cfg it could not open.
void WriteConfigFile();

// Set by a failed WriteConfigFile that could not put the old text back over
// a rewrite in place: kor.cfg may then hold part of the new text.
extern bool ConfigLeftPartWritten;

// " Exit (Save) ": writes kor.cfg and ends the program through the closing
// screen. A save that fails is told in a box and returns, every edit kept,
// so that the sysop can mend the cause and save again, or quit.
void SaveConfig();

// Why a save would fail here and now, found without writing: 0 when it
// could work, else the errno it would fail with. By the save's own rules: a
// kor.cfg that could not be read; a new file in its directory, or else, for
// an existing file, the file rewritten in place; a file with several names
// only in place. A full disk is not foreseen.
int SaveRefusal();

// A failed save in words, as the verbs and the screen tell it: kor.cfg's
// name and the error ("kor.cfg: Permission denied"; ErrDiskFull and
// ErrOutOfMemory in words of their own).
std::string SaveErrorText(int code);

// Removes what earlier saves left beside the kor.cfg at this host path
// (its links followed) when they were killed: regular files of this user
// named as a new kor.cfg is named while it is written. Only under the edit
// lock, where no other save can be running. The number removed.
int RemoveLeftoverSaves(const std::string& target);

// The steps of writing kor.cfg, for tests that make one of them fail.
enum class SaveStep { None, Create, Write, Sync, Close, Rename };

// Set only by tests: the step of WriteConfigFile that fails, with the errno
// it fails with.
struct SaveFailure {
    SaveStep Step = SaveStep::None;
    int Error = 0;
    bool PutBackFails = false;  // a rewrite in place cannot put the old text back
};
extern SaveFailure InjectedSaveFailure;
