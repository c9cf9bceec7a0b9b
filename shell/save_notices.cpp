/*
 * Each function gathers lines of text and shows them in one MessageBox. The boxes cover a failed
 * save's error text followed by what became of kor.cfg (chosen by ConfigLeftPartWritten), a save
 * refusal found at start-up, and a count with the first of the lines a save would drop or change.
 */
#include "shell/save_notices.h"

#include <string>
#include <vector>

#include "config/config_check.h"
#include "config/config_writer.h"
#include "screen/help_box.h"

void TellSaveFailed(int code)
{
    std::vector<std::string> lines{SaveErrorText(code)};
    if (ConfigLeftPartWritten)
        lines.push_back("Not saved, and kor.cfg may be left part-written; every edit is here.");
    else
        lines.push_back("Not saved: kor.cfg is as it was, and every edit is still here.");
    lines.push_back("Mend the cause, then pick Exit (Save) again; or Quit (Don't save).");
    MessageBox(lines);
}

void TellIfSaveRefused()
{
    const int code = SaveRefusal();
    if (code == 0) return;
    MessageBox({SaveErrorText(code), "Changes cannot be saved: Exit (Save) fails until this is mended."});
}

void TellWhatASaveChanges(const FindingsHead& lost)
{
    if (lost.lines == 0) return;
    // One lost line reads "1 line", and three read "3 lines".
    std::vector<std::string> lines = {"A save drops or changes " + std::to_string(lost.lines) +
                                      (lost.lines == 1 ? " line" : " lines") + " of kor.cfg:"};
    // Only the findings held in first are listed, each shown as its line number followed by its
    // message.
    for (const Finding& f : lost.first) lines.push_back(std::to_string(f.line) + ": " + f.message);
    lines.push_back("zazize --check lists them all.");
    MessageBox(lines);
}
