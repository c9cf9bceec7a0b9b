// The list browser shared by the three list editors: a green box over the
// screen showing up to ten entries of a list, the current one highlighted;
// Up and Down move and scroll one row at a time, Insert (and "a"/"A" where the
// list allows it) adds, Delete removes, Enter opens the entry's own editor and
// Esc leaves with the screen as it was. What differs between the lists is
// given by a ListBrowserTable.
#pragma once

#include <cstddef>
#include <string_view>

// How a list adds entries.
enum class ListAdding {
    // Insert appends a new entry; "a" and "A" do nothing.
    AppendOnInsert,
    // Insert puts a new entry at the current position; "a" and "A" append one.
    InsertAtCurrent,
};

// One list as the browser sees it; entries are numbered 1 to count().
struct ListBrowserTable {
    // List access.
    int (*count)();
    bool (*full)();
    // Makes a new entry number k (1 to count() + 1); the entries from k on
    // move down one place. Only called while the list is not full.
    void (*add_new)(int k);
    // Removes entry k (1 to count()); the entries after it move up one place.
    void (*remove)(int k);
    // The text shown for entry k, and storing a new one (the padding).
    std::string_view (*shown_text)(int k);
    void (*set_shown_text)(int k, std::string_view text);
    // The list's own editor of entry k.
    void (*edit)(int k);
    // Cuts the padding off entry k before Enter edits it and off every entry
    // when the browser is left; nullptr when the padding stays.
    void (*cut)(int k);

    // Shown texts up to this width are padded with blanks to it, in the entry.
    std::size_t pad_width;
    // The box spans columns 17 to box_right; the texts stand in text_column.
    int box_right;
    int text_column;
    std::string_view title;
    int help_number;
    ListAdding adding;
    // Shown in a message box when adding to a full list.
    std::string_view full_message;
};

// Runs the browser on the list until Esc.
void RunListBrowser(const ListBrowserTable& list);
