/*
 * Connects the DirFiles list to the shared list browser through a table of callbacks over
 * Settings.DirFiles, with a one-field edit box and a cut step for an entry. A new entry starts as
 * 50 NUL bytes; CutDirFile removes them and trailing spaces, so an entry left untouched ends up an
 * empty path.
 */
#include <string>

#include "config/settings.h"
#include "editors/list_browser.h"
#include "editors/list_editors.h"
#include "screen/help_box.h"
#include "screen/line_editor.h"
#include "screen/primitives.h"

namespace {

constexpr int PathLength = 50;

const ListBrowserTable DirFilesList = {
    .count = [] { return int{Settings.DirFiles.Count()}; },
    .full = [] { return Settings.DirFiles.Full(); },
    // A new dirfile is 50 NUL characters, which the screen shows as blanks.
    .add_new = [](int k) { Settings.DirFiles.InsertAt(k)->path = std::string(PathLength, '\0'); },
    .remove = [](int k) { Settings.DirFiles.Remove(k); },
    .shown_text = [](int k) { return Settings.DirFiles[k].path.View(); },
    .set_shown_text = [](int k, std::string_view text) { Settings.DirFiles[k].path = text; },
    .edit = EditDirFile,
    .cut = CutDirFile,
    .pad_width = PathLength,
    .box_right = 69,
    .text_column = 18,
    .title = "DirFiles",
    .help_number = 80,
    .adding = ListAdding::AppendOnInsert,
    .full_message = "The list is full: 50 dirfiles at most.",
};

}  // namespace

void CutDirFile(int k)
{
    ShortString<50>& path = Settings.DirFiles[k].path;
    // Drops every NUL, wherever it stands, not only padding at the end.
    std::string text;
    for (char c : path.View())
        if (c != '\0') text += c;
    // For all-space or empty text find_last_not_of gives npos, and npos + 1 is 0, so everything is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    path = text;
}

void EditDirFile(int k)
{
    DrawBox(24, 7, 76, 9, 0x3F, 0x0F, 3, "DirFile");
    DrawShadow(24, 7, 76, 9);
    // A single field: where the line editor moves the focus does not matter.
    FieldCount = 0;
    QuickHelp(81);
    ShortString<50>& path = Settings.DirFiles[k].path;
    // The path is both the text shown and the result, edited in place in a 50-wide window holding
    // at most 50 bytes.
    EditLine(path, path, PathLength, PathLength, 25, 8, 3, 0, '.', false);
}

void EditDirFiles() { RunListBrowser(DirFilesList); }
