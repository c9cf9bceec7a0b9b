// What the sysop is told about saving kor.cfg: a save that failed, and, at
// start-up, a kor.cfg that no save could write or whose lines a save would
// drop or change.
#pragma once

struct FindingsHead;

// After a failed " Exit (Save) ": a box with the error in the verbs' words
// and what became of kor.cfg; one key closes it, and the main menu comes
// back with every edit kept.
void TellSaveFailed(int code);

// At start-up: when a save could not write kor.cfg (SaveRefusal), a box
// that says so and why; one key closes it. Nothing otherwise.
void TellIfSaveRefused();

// At start-up, for a hand-edited kor.cfg: one box saying how many lines a
// save would drop or change, the first of them, and that zazize --check
// lists them all; one key (or a click on the box) closes it. Nothing for a
// file whose lines a save keeps.
void TellWhatASaveChanges(const FindingsHead& lost);
