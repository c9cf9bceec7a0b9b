// What a save loses: every line of kor.cfg that a save followed by the next
// load drops or changes, told by its line number, from what the reader's
// listener hears. --check, --set and the start-up's warning all read these
// findings; no rule of the file is written here a second time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "config/config_reader.h"
#include "config/settings.h"

// One line and what a save does to it.
struct Finding {
    std::size_t line = 0;  // 0 for the file as a whole
    std::string message;   // code page 437
    // The line comes back from a save as it stands and is told for another
    // reason: its value holds a control character, which the screen never
    // lets into a value.
    bool kept = false;
};
using FindingSink = std::function<void(const Finding&)>;

struct CheckOptions {
    // How a message names another line; "line N" when not given.
    std::function<std::string(std::size_t)> nameLine;
    // The lines are --set's LINEs: a per-method LINE needs a nuke_name LINE.
    bool setLines = false;
};

// Runs read, which applies lines to Settings telling the listener it is
// given, twice from the Settings there are now: first to learn where every
// field ends up and what the next load makes of what a save writes, then to
// tell every finding to sink, in line order, as the lines are read. Memory
// does not grow with the number of lines. Settings ends as one reading
// leaves it.
void CheckReading(const std::function<void(const ReadListener*)>& read, const FindingSink& sink,
                  const CheckOptions& options = {});

// The value, in a configuration, of the field that field points to in
// Settings, as the reader's listener tells values (a text as stored, TRUE or
// FALSE, a number in decimal); false when it points to no field.
bool FieldValue(const SettingsRecord& s, const void* field, std::string& value);

// The first findings and how many lines they concern, for a box.
struct FindingsHead {
    std::size_t wanted = 4;       // how many findings to keep
    std::size_t lines = 0;        // the lines a save drops or changes
    std::vector<Finding> first;   // the first of their findings, in line order
    void Add(const Finding& f);

private:
    std::size_t lastLine_ = 0;
};

// LoadConfig on the presets for the start of the screen, finding on the
// way what a save would drop or change (findings of kept lines left out).
// One reading is enough unless a field is set twice to different values or
// the next load reads back something else than a save writes; then the
// file is read a second time. Returns what LoadConfig returns.
bool LoadConfigFinding(FindingsHead& head);
