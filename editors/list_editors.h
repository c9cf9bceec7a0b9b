// The list editors behind main-menu entries 4 to 6, each a list browser over
// one list of Settings, and the editors of one entry they open.
#pragma once

// " Dirfiles ": the BBBS dirfiles.
void EditDirFiles();
// " Filetypes ": the file types (archivers and other known formats).
void EditFileTypes();
// " Nukemethods ": the ways of nuking an upload.
void EditNukeMethods();

// Entry k (1 to the list's count) in the one-field "DirFile" box.
void EditDirFile(int k);
// Entry k in the "FileType Configuration" form.
void EditFileType(int k);
// Entry k in the "NukeMethod Configuration" form.
void EditNukeMethod(int k);

// Cuts the padding off a dirfile: every NUL character and the blanks at the
// end go, so a path with a blank inside stays whole and a new entry never
// typed into becomes empty.
void CutDirFile(int k);
