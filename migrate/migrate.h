// The BBBS migration behind main-menu entry 7: takes the archivers of BBBS's
// external.bbb into the file types, the filedirg.* and filedirc.* files of
// the BBBS directory into the dirfiles, and sets the user file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "screen/short_string.h"

// The BBBS directory as typed, made to end in its separator; emptied at the
// start of every migration and never saved.
extern String255 BbbsPath;

// What the current migration did; set to 0 at its start.
extern std::uint8_t ArchiversNew;       // file types added
extern std::uint8_t ArchiversUpdated;   // archivers that matched an existing file type
extern std::uint8_t DirFilesNew;        // dirfiles added
extern unsigned DirFilesLeftOut;        // dirfiles found whose path does not fit a dirfile entry

// The archivers of external.bbb that are taken over; data lines of the
// extension section beyond this many are passed over.
inline constexpr std::size_t MaxArchivers = 30;

// The directory of a typed BBBS path, ending in its separator. A DOS path,
// one that begins with a drive letter ("c:\bbbs", "C:/BBBS"), is read as
// DOS reads it, from the drive's root ("C:BBBS" is "C:\BBBS\",
// "c:\..\m1\bbbs" is "c:\m1\bbbs\"), joined with "\": it is stored as
// it is searched and as Korvane will open it. A path of this machine, one that holds a "/" ("/srv/bbbs"), is
// joined with "/" and every "\" in it becomes "/". Any other path ("bbbs",
// "bbbs\sub") is joined with "\". An empty path stays empty.
String255 BbbsDirectory(const String255& typed);

// The whole dialogue: the BBBS path box, then the archivers, the dirfiles
// and the user file, each step announced in a message box, and the counts.
void MigrateFromBbbs();

// The migration's work without its screens, shared by the dialogue and the
// command line: the counts set to 0, BbbsPath made the directory of the
// typed path, then the archivers, the dirfiles and the user file. False,
// with nothing changed, when the path is empty or has no external.bbb.
// step_begins is told each step's message ("Getting archivers...") before
// its work and step_ends after it; either may be empty.
using StepShown = std::function<void(std::string_view message)>;
bool MigrateWork(const String255& typed, const StepShown& step_begins = {}, const StepShown& step_ends = {});

// Reads external.bbb under BbbsPath into the file types; counts archivers
// new and updated. A file that cannot be opened gives nothing.
void ReadExternalBbb();

// Lower-cases BbbsPath, then adds the ordinary files of that directory that
// match the pattern (except filedirg.bak) to the dirfiles, their names in
// lower case, unless they are there already; counts dirfiles new. A file
// whose path (BbbsPath and its name) is longer than a dirfile entry holds is
// not added, as a path cut short would name no file; it is counted in
// DirFilesLeftOut.
void FindBbbsDirFiles(std::string_view pattern);

// Sets the user file: BbbsPath, then main\bbbsusr.dat joined with the
// path's own separator.
void SetBbbsUserFile();

// The "Migrate Status" box with the three counts, until a key is pressed;
// then, when dirfiles were left out, a message box with their number until
// a key is pressed.
void ShowMigrateStatus();

// The text of that message box.
std::string LeftOutMessage(unsigned leftOut);
