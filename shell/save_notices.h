// What the sysop is told about saving kor.cfg: a save that failed, and, at
// start-up, a kor.cfg that no save could write.
#pragma once

// After a failed " Exit (Save) ": a box with the error in the verbs' words
// and what became of kor.cfg; one key closes it, and the main menu comes
// back with every edit kept.
void TellSaveFailed(int code);

// At start-up: when a save could not write kor.cfg (SaveRefusal), a box
// that says so and why; one key closes it. Nothing otherwise.
void TellIfSaveRefused();
